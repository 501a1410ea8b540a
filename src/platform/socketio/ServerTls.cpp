/*
 * Runs a connection's TLS in memory, between the raw socket bytes and the plaintext frames. Socket
 * bytes enter in_ through put() and readSome() takes the plaintext out; encrypt() goes the other
 * way. Whatever OpenSSL wants sent lands in out_, collect() moves it to records_, and send()
 * writes that to the socket. Reading can produce output too, such as handshake records, so
 * pending() matters after feed() as well as after encrypt().
 */
#include "platform/socketio/ServerTls.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cerrno>
#include <climits>

namespace tapete::sio {

namespace {

// Empties the thread's OpenSSL error queue, oldest entry first, so a second call for the same
// failure finds nothing.
std::string opensslErrors() {
  std::string s;
  while (const unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!s.empty()) s += "; ";
    s += buf;
  }
  return s.empty() ? "unknown TLS error" : s;
}

}  // namespace

std::shared_ptr<TlsContext> TlsContext::load(const std::string& certFile, const std::string& keyFile, std::string* why) {
  ERR_clear_error();
  SSL_CTX* c = SSL_CTX_new(TLS_server_method());
  if (!c) {
    *why = "no TLS context: " + opensslErrors();
    return nullptr;
  }
  // From here ctx owns c, so each early return below frees it through the destructor.
  std::shared_ptr<TlsContext> ctx(new TlsContext(c));
  SSL_CTX_set_min_proto_version(c, TLS1_2_VERSION);
  SSL_CTX_set_options(c, SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
  // Idle connections give their record buffers back: thousands of them wait between cards.
  SSL_CTX_set_mode(c, SSL_MODE_RELEASE_BUFFERS);
  if (SSL_CTX_use_certificate_chain_file(c, certFile.c_str()) != 1) {
    *why = "cannot use the certificate " + certFile + ": " + opensslErrors();
    return nullptr;
  }
  if (SSL_CTX_use_PrivateKey_file(c, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    *why = "cannot use the key " + keyFile + ": " + opensslErrors();
    return nullptr;
  }
  if (SSL_CTX_check_private_key(c) != 1) {
    *why = "the key " + keyFile + " is not the certificate's: " + opensslErrors();
    return nullptr;
  }
  return ctx;
}

TlsContext::~TlsContext() { SSL_CTX_free(ctx_); }

namespace detail {

TlsConn::TlsConn(const TlsContext& ctx) {
  ssl_ = SSL_new(ctx.native());
  in_ = BIO_new(BIO_s_mem());
  out_ = BIO_new(BIO_s_mem());
  // The BIOs do not belong to ssl_ yet, so they are freed by hand; BIO_free accepts null. ssl_
  // ends null, which is what ok() reports.
  if (!ssl_ || !in_ || !out_) {
    if (ssl_) SSL_free(ssl_);
    BIO_free(in_);
    BIO_free(out_);
    ssl_ = nullptr;
    return;
  }
  // An empty memory BIO means "come back later", not the end of the stream.
  BIO_set_mem_eof_return(in_, -1);
  // Hands both BIOs to ssl_: SSL_free releases them from now on, and freeing them separately would
  // be a double free.
  SSL_set_bio(ssl_, in_, out_);
  SSL_set_accept_state(ssl_);
}

TlsConn::~TlsConn() {
  if (ssl_) SSL_free(ssl_);
}

bool TlsConn::put(const char* p, std::size_t n) {
  while (n > 0) {
    const int chunk = n > INT_MAX ? INT_MAX : static_cast<int>(n);
    const int w = BIO_write(in_, p, chunk);
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

int TlsConn::readSome(char* out, std::size_t size) {
  // SSL_get_error also looks at the thread's error queue, so an entry left by another connection
  // could turn a plain "need more bytes" into a failure.
  ERR_clear_error();
  return SSL_read(ssl_, out, size > INT_MAX ? INT_MAX : static_cast<int>(size));
}

TlsConn::Read TlsConn::afterRead(int r, std::string* why) {
  // Handshake records, alerts: on their way whatever the outcome.
  collect();
  // r must come from the SSL_read just made. An unfinished record or handshake gives More; the
  // peer's close_notify gives Closed.
  switch (SSL_get_error(ssl_, r)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE: return Read::More;
    case SSL_ERROR_ZERO_RETURN: return Read::Closed;
    default: return fail(why);
  }
}

TlsConn::Read TlsConn::fail(std::string* why) {
  collect();
  *why = "TLS: " + opensslErrors();
  return Read::Error;
}

// Packs the pieces back to back and writes each time scratch is full. With a 16384-byte scratch,
// pieces of 4, 10000 and 10000 bytes become writes of 16384 and 3620. scratchSize must be above
// zero, or the loop makes no progress, and must fit an int.
bool TlsConn::encrypt(const iovec* iov, std::size_t count, char* scratch, std::size_t scratchSize, std::string* why) {
  std::size_t used = 0;
  auto flush = [&] {
    if (used == 0) return true;
    ERR_clear_error();
    // A memory BIO takes all of it: SSL_write only fails on a broken session.
    const int w = SSL_write(ssl_, scratch, static_cast<int>(used));
    used = 0;
    if (w > 0) return true;
    *why = "TLS: " + opensslErrors();
    return false;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const char* p = static_cast<const char*>(iov[i].iov_base);
    std::size_t n = iov[i].iov_len;
    while (n > 0) {
      const std::size_t k = std::min(n, scratchSize - used);
      std::copy(p, p + k, scratch + used);
      used += k;
      p += k;
      n -= k;
      if (used == scratchSize && !flush()) return false;
    }
  }
  const bool ok = flush();
  collect();
  return ok;
}

void TlsConn::collect() {
  char buf[16 * 1024];
  for (;;) {
    const int n = BIO_read(out_, buf, sizeof buf);
    if (n <= 0) return;
    // Storage is reused only once all of it has gone out; otherwise new records are appended
    // behind the unsent ones, since TLS records must arrive in order.
    if (sent_ > 0 && sent_ == records_.size()) {
      records_.clear();
      sent_ = 0;
    }
    records_.append(buf, static_cast<std::size_t>(n));
  }
}

bool TlsConn::pending() const { return sent_ < records_.size(); }

TlsConn::Send TlsConn::send(int fd, std::size_t& wrote) {
  while (sent_ < records_.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
    // would end the process.
    const ssize_t n = ::send(fd, records_.data() + sent_, records_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return Send::Again;
      return Send::Error;
    }
    // Kept across calls: after Again, the next send() resumes at this offset. wrote is added to,
    // not reset, so the caller sets its starting value.
    sent_ += static_cast<std::size_t>(n);
    wrote += static_cast<std::size_t>(n);
  }
  records_.clear();
  // A big burst leaves no big buffer behind on a connection that goes idle.
  if (records_.capacity() > 64 * 1024) records_.shrink_to_fit();
  sent_ = 0;
  return Send::Done;
}

}  // namespace detail
}  // namespace tapete::sio
