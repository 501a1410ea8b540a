#pragma once
// Runs part of a test in a forked child: to lose root's right to ignore file modes, or to mount a
// file system only the child sees. The child cannot reach gtest, so it reports its failed checks
// as text through a pipe; an empty report means every check held.
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <exception>
#include <functional>
#include <string>

namespace tapete::testing {

// Failed checks of a child, one line each.
class Checks {
public:
    void expect(bool ok, const std::string& what) {
        if (!ok) report_ += what + "\n";
    }
    const std::string& report() const { return report_; }

private:
    std::string report_;
};

// The report of `body` run in a child process, or why the child gave none.
inline std::string inChild(const std::function<void(Checks&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        Checks checks;
        try {
            body(checks);
        } catch (const std::exception& e) {
            checks.expect(false, std::string("exception: ") + e.what());
        }
        const std::string& r = checks.report();
        for (std::size_t done = 0; done < r.size();) {
            const ssize_t n = ::write(fds[1], r.data() + done, r.size() - done);
            if (n <= 0) break;
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, std::size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        report += "the child ended abnormally (status " + std::to_string(status) + ")\n";
    return report;
}

constexpr uid_t kNobody = 65534;

// Root passes every permission check, so a test of "no permission" hands its directory to an
// ordinary user and becomes that user in the child (`dropToNobody`); without root it stays as is.
inline bool runningAsRoot() { return ::geteuid() == 0; }

inline void giveToNobody(const std::filesystem::path& dir) {
    if (!runningAsRoot()) return;
    (void)::chown(dir.c_str(), kNobody, kNobody);
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        (void)::lchown(e.path().c_str(), kNobody, kNobody);
}

// In a child only. False when the user could not be changed.
inline bool dropToNobody() {
    if (!runningAsRoot()) return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// In a child only: a tmpfs of `bytes` on `dir` that only this process sees. Root gets a mount
// namespace of its own; any other user a user namespace first, where it may mount a tmpfs.
inline std::string mountSmallDisk(const std::filesystem::path& dir, std::size_t bytes) {
    if (runningAsRoot()) {
        if (::unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS) failed";
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return "unshare(CLONE_NEWUSER | CLONE_NEWNS) failed";
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << uid << ' ' << uid << " 1";
        std::ofstream("/proc/self/gid_map") << gid << ' ' << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "making / private failed";
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) return "mounting a tmpfs failed";
    return {};
}

}  // namespace tapete::testing
