#pragma once
// A real PostgreSQL for tests: initdb and pg_ctl from Debian's package, a data directory in a
// fresh temporary folder, loopback only on a free port, trust authentication for the user
// "tapete", stopped and removed at the end. initdb refuses to run as root, so under root the
// folder is handed to the "postgres" user (or "nobody") and the tools run as that user.
//
//   PostgresServer pg;
//   if (!pg.running()) GTEST_SKIP() << pg.problem();   // only when the package is missing
//   auto url = pg.createDatabase("t1");                // "postgresql://tapete@127.0.0.1:PORT/t1"
//
// When the package is installed but the server does not start, running() is false and
// installed() is true: a test should fail then, not skip.
// CMake: link the target tapete_test_support (include path and libpq).
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tapete::testing {

class PostgresServer {
public:
    // The newest /usr/lib/postgresql/<version>/bin holding initdb and pg_ctl.
    static std::optional<std::filesystem::path> binDir() {
        namespace fs = std::filesystem;
        std::optional<fs::path> best;
        int bestVersion = -1;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
            const auto bin = e.path() / "bin";
            if (!fs::exists(bin / "initdb") || !fs::exists(bin / "pg_ctl")) continue;
            const int version = std::atoi(e.path().filename().c_str());
            if (version > bestVersion) bestVersion = version, best = bin;
        }
        return best;
    }

    PostgresServer() {
        auto bin = binDir();
        if (!bin) {
            problem_ = "PostgreSQL is not installed (Debian package postgresql; deps/install adds it)";
            return;
        }
        installed_ = true;
        bin_ = *bin;
        start();
    }

    ~PostgresServer() {
        resume();
        if (running_) run({(bin_ / "pg_ctl").string(), "-D", data().string(), "-m", "immediate", "-w", "stop"});
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool installed() const { return installed_; }
    bool running() const { return running_; }
    // Why it is not running (with the server's log when it failed to start).
    const std::string& problem() const { return problem_; }
    int port() const { return port_; }

    std::string url(const std::string& database) const {
        return "postgresql://tapete@127.0.0.1:" + std::to_string(port_) + "/" + database;
    }

    // A new empty database; gives its URL, or "" (and problem()) on failure.
    std::string createDatabase(const std::string& name) {
        if (!exec("postgres", "CREATE DATABASE \"" + name + "\"")) return "";
        return url(name);
    }

    // Runs SQL (no parameters: tests write their own) in `database`; false with problem() on failure.
    bool exec(const std::string& database, const std::string& sql) { return query(database, sql).has_value(); }

    // Every value of the result's rows, joined with '\n'; none on failure.
    std::optional<std::string> query(const std::string& database, const std::string& sql) {
        PGconn* c = PQconnectdb(url(database).c_str());
        std::optional<std::string> out;
        if (PQstatus(c) == CONNECTION_OK) {
            PGresult* r = PQexec(c, sql.c_str());
            const auto status = PQresultStatus(r);
            if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
                std::string text;
                for (int i = 0; i < PQntuples(r); ++i)
                    for (int j = 0; j < PQnfields(r); ++j) text += std::string(PQgetvalue(r, i, j)) + "\n";
                out = text;
            }
            PQclear(r);
        }
        if (!out) problem_ = std::string("PostgreSQL: ") + PQerrorMessage(c);
        PQfinish(c);
        return out;
    }

    // Closes every other connection to `database` (a lost connection, as the store sees it).
    bool dropConnections(const std::string& database) {
        return exec("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" +
                                    database + "' AND pid <> pg_backend_pid()");
    }

    // Freezes the postmaster (SIGSTOP): a new connection is accepted by the kernel and then never
    // answered, as with a database host that has gone away. Connections open before stay.
    bool pause() { return stop(false); }
    // Freezes the postmaster and every process it started, the backends of open connections
    // among them: a statement sent on an open connection is never answered, as with a machine
    // that froze.
    bool freeze() { return stop(true); }
    // Undoes pause() or freeze().
    void resume() {
        for (const pid_t pid : stopped_) ::kill(pid, SIGCONT);
        stopped_.clear();
    }

private:
    bool stop(bool withChildren) {
        const pid_t pid = postmasterPid();
        if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) {
            problem_ = "cannot stop the postmaster";
            return false;
        }
        stopped_.push_back(pid);
        if (!withChildren) return true;
        // Stopped first, the postmaster starts no new child while its children are found.
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
            const pid_t child = static_cast<pid_t>(std::atol(e.path().filename().c_str()));
            if (child <= 0 || parentOf(child) != pid) continue;
            if (::kill(child, SIGSTOP) == 0) stopped_.push_back(child);
        }
        if (stopped_.size() > 1) return true;
        problem_ = "no process of the postmaster found to stop";
        return false;
    }

    // The parent pid from /proc/PID/stat ("pid (name) state ppid ..."; the name may hold spaces).
    static pid_t parentOf(pid_t pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const auto close = text.rfind(')');
        if (close == std::string::npos) return 0;
        char state = 0;
        long ppid = 0;
        std::istringstream rest(text.substr(close + 1));
        rest >> state >> ppid;
        return static_cast<pid_t>(ppid);
    }

    pid_t postmasterPid() const {
        std::ifstream in(data() / "postmaster.pid");
        long pid = 0;
        in >> pid;
        return static_cast<pid_t>(pid);
    }

    std::filesystem::path data() const { return root_ / "data"; }

    void start() {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / "tapete-pg-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            problem_ = "cannot make a temporary folder";
            return;
        }
        root_ = tmpl;
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) pw = ::getpwnam("nobody");
            if (!pw || ::chown(root_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                problem_ = "running as root and no user to run PostgreSQL as";
                return;
            }
            user_ = pw->pw_name;
        }
        if (!run({(bin_ / "initdb").string(), "-D", data().string(), "-U", "tapete", "--auth=trust", "-E", "UTF8",
                  "--locale=C", "-N"})) {
            problem_ = "initdb failed: " + readLog();
            return;
        }
        // A free port can be taken between the probe and the start: try a few.
        for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
            port_ = freePort();
            const std::string options = "-p " + std::to_string(port_) + " -k " + root_.string() +
                                        " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=60";
            running_ = run({(bin_ / "pg_ctl").string(), "-D", data().string(), "-o", options, "-l",
                            (root_ / "server.log").string(), "-w", "-t", "30", "start"});
        }
        if (!running_) problem_ = "pg_ctl start failed: " + readLog();
    }

    std::string readLog() const {
        std::string text;
        for (const char* name : {"tools.log", "server.log"}) {
            std::ifstream in(root_ / name);
            text.append(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    }

    static int freePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
        ::close(fd);
        return port;
    }

    // Runs a tool (as the PostgreSQL user under root), its output into tools.log; true on exit 0.
    bool run(std::vector<std::string> argv) const {
        if (!user_.empty()) argv.insert(argv.begin(), {"runuser", "-u", user_, "--"});
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (root_ / "tools.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // The tools run in our folder: the caller's may be closed to the PostgreSQL user.
        posix_spawn_file_actions_addchdir_np(&actions, root_.c_str());
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return false;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    bool installed_ = false;
    bool running_ = false;
    std::vector<pid_t> stopped_;  // by pause() or freeze(), in stopping order
    std::string problem_;
    std::filesystem::path bin_;
    std::filesystem::path root_;
    std::string user_;
    int port_ = 0;
};

}  // namespace tapete::testing
