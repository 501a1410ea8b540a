#pragma once
// TLS for the server side's own WebSocket layer. The server keeps reading and writing the raw
// socket itself (its poller, its gathered writes); OpenSSL only turns bytes around in memory:
// what the socket gave goes into a connection's memory BIO and comes out as plaintext for the
// frame reader, the frames queued go in as plaintext and come out as records for the socket.

#include <sys/uio.h>

#include <cstddef>
#include <memory>
#include <string>

struct ssl_ctx_st;
struct ssl_st;
struct bio_st;

namespace tapete::sio {

// A certificate chain and its key, shared by the connections made while it is the server's.
// A connection keeps the one it started with, so a reload drops nobody.
class TlsContext {
 public:
  // TLS 1.2 or later. Null, and why, when a file cannot be read or the key is not the
  // certificate's.
  static std::shared_ptr<TlsContext> load(const std::string& certFile, const std::string& keyFile, std::string* why);
  ~TlsContext();
  TlsContext(const TlsContext&) = delete;
  TlsContext& operator=(const TlsContext&) = delete;
  ssl_ctx_st* native() const { return ctx_; }

 private:
  explicit TlsContext(ssl_ctx_st* c) : ctx_(c) {}
  ssl_ctx_st* ctx_;
};

namespace detail {

// One connection's TLS state, fed and emptied by the connection.
class TlsConn {
 public:
  explicit TlsConn(const TlsContext& ctx);
  ~TlsConn();
  TlsConn(const TlsConn&) = delete;
  TlsConn& operator=(const TlsConn&) = delete;
  bool ok() const { return ssl_ != nullptr; }

  enum class Read { More, Closed, Error };
  // Hands bytes read from the socket to OpenSSL; `plain(data, n)` gets the plaintext, as many
  // times as there are pieces. `plain` returns false to stop taking (the connection closed).
  // Error: `why` says what was wrong.
  template <class F>
  Read feed(const char* p, std::size_t n, char* scratch, std::size_t scratchSize, F&& plain, std::string* why) {
    if (!put(p, n)) return fail(why);
    for (;;) {
      const int r = readSome(scratch, scratchSize);
      if (r > 0) {
        if (!plain(scratch, static_cast<std::size_t>(r))) return Read::More;
        continue;
      }
      return afterRead(r, why);
    }
  }

  // Encrypts the pieces (copied into `scratch` first, so they make few records).
  bool encrypt(const iovec* iov, std::size_t count, char* scratch, std::size_t scratchSize, std::string* why);
  // Records waiting for the socket (the handshake's, or encrypted frames).
  bool pending() const;
  enum class Send { Done, Again, Error };
  // Writes pending records to the socket until it is full or they are all out; `sent`
  // bytes went.
  Send send(int fd, std::size_t& sent);

 private:
  bool put(const char* p, std::size_t n);
  int readSome(char* out, std::size_t size);
  Read afterRead(int r, std::string* why);
  Read fail(std::string* why);
  void collect();

  ssl_st* ssl_ = nullptr;
  bio_st* in_ = nullptr;   // socket -> OpenSSL, owned by ssl_
  bio_st* out_ = nullptr;  // OpenSSL -> socket, owned by ssl_
  std::string records_;    // taken from out_, not yet written
  std::size_t sent_ = 0;   // of records_
};

}  // namespace detail
}  // namespace tapete::sio
