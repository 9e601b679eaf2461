/*
 * Keeps one running instance per user, using a lock file and a Unix stream socket in a private
 * runtime folder. app_instance_claim_or_hand_off first tries to connect and send the command
 * line's absolute paths. Only when no socket answers does it take an exclusive flock on the lock
 * file and bind the socket, so the lock decides which process is primary. The primary then calls
 * app_instance_listen on the Ecore main loop: onListen accepts same-user peers into Connection
 * records, each record collects a message until end of stream, and parseMessage validates it
 * before the peer is answered and deliver gets the paths. All of this state lives in gInstance,
 * which app_instance_release tears down.
 */
#include "platform/app_instance.h"

#include <Ecore.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/app_control_private.h"
#include "platform/core/CLyLog.h"

namespace {

// Every message is this line followed by each path ended by a NUL byte, e.g. two paths give this
// line, then "/a.jpg\0/b.jpg\0".
constexpr char kMagic[] = "PICTAVO-LAUNCH 1\n";
// The primary sends this only after a message parsed, and handOff returns DONE only on exactly
// these bytes.
constexpr char kReply[] = "ok\n";
constexpr size_t kMaxMessage = 1 << 20;  // far more than any real list of photos
// parseMessage rejects a message with more paths than this rather than cutting the list short.
constexpr int kMaxPaths = 1000;
constexpr int kReplyTimeoutMs = 10000;  // the running instance may be busy starting
// Bounds how long the claim loop retries, 20 ms per round, while the lock is held but no socket
// answers.
constexpr int kClaimRetryMs = 3000;     // another process is claiming at the same time
constexpr double kClientTimeout = 5.0;  // a peer that never finishes its message is dropped

// One accepted peer: the bytes read so far, its read handler and its drop timer, all of which
// closeConnection releases together with the record.
struct Connection {
  int fd = -1;
  std::string data;
  Ecore_Fd_Handler* handler = nullptr;
  Ecore_Timer* timeout = nullptr;
};

// lockFd is the held claim, and listenFd with socketPath is the bound socket; in a process that
// handed off they stay -1 and empty.
struct Instance {
  int lockFd = -1;
  int listenFd = -1;
  std::string socketPath;
  Ecore_Fd_Handler* listenHandler = nullptr;
  std::function<void(const std::vector<std::string>&)> deliver;
  std::vector<Connection*> connections;
};
Instance gInstance;

// A folder of ours: a directory owned by this user that nobody else can enter.
bool privateDir(const std::string& path) {
  // EEXIST is accepted so an existing folder is reused, but only if it passes the checks below.
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  // lstat rather than stat, so a symlink standing in for the folder fails the directory test
  // instead of being followed.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  // Loose permissions are tightened rather than refused, e.g. 0755 becomes 0700; only a failed
  // chmod rejects the folder.
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path of exactly sizeof sun_path bytes is
  // refused.
  if (path.size() >= sizeof address.sun_path) return false;
  memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a peer that closed early into an error instead of SIGPIPE; a partial send
    // advances and loops.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= (size_t)n;
  }
  return true;
}

enum class HandOff { DONE, NO_INSTANCE, FAILED };

// NO_INSTANCE means nobody listens (no socket file, or a stale one that refuses connections);
// FAILED covers every other failure, including a missing or wrong reply.
HandOff handOff(const std::string& socketPath, const std::vector<std::string>& paths) {
  sockaddr_un address;
  if (!fillAddress(socketPath, address)) return HandOff::FAILED;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return HandOff::FAILED;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    // Only these two errors let the caller go on to claim the lock.
    return error == ENOENT || error == ECONNREFUSED ? HandOff::NO_INSTANCE : HandOff::FAILED;
  }
  std::string message(kMagic);
  for (const std::string& path : paths) message.append(path).push_back('\0');
  HandOff result = HandOff::FAILED;
  // Shutting down the write side gives the primary its end of stream, which is how it knows the
  // message is complete.
  if (writeAll(fd, message.data(), message.size()) && shutdown(fd, SHUT_WR) == 0) {
    char reply[sizeof kReply] = {};
    size_t got = 0;
    pollfd pfd{fd, POLLIN, 0};
    // Each wait allows kReplyTimeoutMs; the loop stops on a timeout, an error, end of stream or a
    // full reply.
    while (got < sizeof kReply - 1 && poll(&pfd, 1, kReplyTimeoutMs) > 0) {
      ssize_t n = read(fd, reply + got, sizeof kReply - 1 - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += (size_t)n;
    }
    if (got == sizeof kReply - 1 && memcmp(reply, kReply, got) == 0) result = HandOff::DONE;
  }
  close(fd);
  return result;
}

// Binds the socket of the instance whose lock this process holds; a file
// left there by an instance that died is removed first.
bool bindSocket(const std::string& socketPath) {
  sockaddr_un address;
  if (!fillAddress(socketPath, address)) {
    LYLOG_E("Runtime folder path too long for a socket: %s", socketPath.c_str());
    return false;
  }
  // bind fails when a file already exists at the path, so the stale one has to go first.
  unlink(socketPath.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  // With umask 077 the socket file is created usable only by its owner; the old mask is restored
  // right after.
  const mode_t mask = umask(077);
  const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(mask);
  // The listening socket is non-blocking, so the accept loop in onListen ends on EAGAIN instead of
  // waiting.
  if (!bound || listen(fd, 16) != 0) {
    LYLOG_E("Cannot listen on %s: %s", socketPath.c_str(), strerror(errno));
    close(fd);
    return false;
  }
  gInstance.listenFd = fd;
  gInstance.socketPath = socketPath;
  return true;
}

// Paths of a finished message; false when it is not one of ours.
bool parseMessage(const std::string& data, std::vector<std::string>& paths) {
  const size_t magic = sizeof kMagic - 1;
  if (data.compare(0, magic, kMagic) != 0) return false;
  size_t at = magic;
  while (at < data.size()) {
    size_t end = data.find('\0', at);
    // A last path without its NUL, or a path beyond kMaxPaths, rejects the whole message.
    if (end == std::string::npos || (int)paths.size() >= kMaxPaths) return false;
    std::string path = data.substr(at, end - at);
    // Only non-empty absolute paths pass, e.g. two NULs in a row give an empty path and reject the
    // message.
    if (path.empty() || path[0] != '/') return false;
    paths.push_back(std::move(path));
    at = end + 1;
  }
  // A message of only the magic line yields no paths and is still valid.
  return true;
}

// Works in any state: a handler or timer pointer already cleared by its own callback is skipped,
// so Ecore never deletes it twice.
void closeConnection(Connection* c) {
  if (c->handler) ecore_main_fd_handler_del(c->handler);
  if (c->timeout) ecore_timer_del(c->timeout);
  if (c->fd >= 0) close(c->fd);
  auto& list = gInstance.connections;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (*it == c) {
      list.erase(it);
      break;
    }
  }
  delete c;
}

// Runs once the peer ended its stream. A malformed message gets no reply, so the sender sees
// FAILED and starts on its own.
void finishConnection(Connection* c) {
  std::vector<std::string> paths;
  if (!parseMessage(c->data, paths)) {
    LYLOG_E("Ignoring a malformed launch message (%zu bytes)", c->data.size());
  } else {
    LYLOG_I("Launch handed over with %zu path(s)", paths.size());
    // Answer first: the other process may exit while the request is handled.
    writeAll(c->fd, kReply, sizeof kReply - 1);
    if (gInstance.deliver) gInstance.deliver(paths);
  }
  closeConnection(c);
}

Eina_Bool onConnectionData(void* data, Ecore_Fd_Handler*) {
  auto* c = static_cast<Connection*>(data);
  char buffer[4096];
  for (;;) {
    // Drains everything readable now, since the descriptor is non-blocking; EAGAIN means more may
    // come and keeps the handler.
    ssize_t n = read(c->fd, buffer, sizeof buffer);
    if (n > 0) {
      // E.g. with 1,048,000 bytes held, a 4096-byte read would pass 1,048,576 and drops the
      // connection.
      if (c->data.size() + (size_t)n > kMaxMessage) {
        LYLOG_E("Launch message too large, dropped");
        // Cleared before closing because returning CANCEL makes Ecore delete this handler itself.
        c->handler = nullptr;
        closeConnection(c);
        return ECORE_CALLBACK_CANCEL;
      }
      c->data.append(buffer, (size_t)n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ECORE_CALLBACK_RENEW;
    break;  // end of the message, or an error
  }
  c->handler = nullptr;  // returning CANCEL deletes it
  finishConnection(c);
  return ECORE_CALLBACK_CANCEL;
}

// Drops a peer that connected but did not end its message within kClientTimeout seconds; it gets
// no reply and nothing is delivered.
Eina_Bool onConnectionTimeout(void* data) {
  auto* c = static_cast<Connection*>(data);
  LYLOG_E("A launch message did not finish in time, dropped");
  // Cleared because returning CANCEL deletes this timer.
  c->timeout = nullptr;
  closeConnection(c);
  return ECORE_CALLBACK_CANCEL;
}

// Reads the credentials of the connecting process from the kernel; a failed query counts as
// another user.
bool samePeerUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == getuid();
}

Eina_Bool onListen(void*, Ecore_Fd_Handler*) {
  for (;;) {
    // Accepts until nothing is pending, so one wake-up serves every waiting peer.
    int fd = accept4(gInstance.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (!samePeerUser(fd)) {
      LYLOG_E("Refusing a launch from another user");
      close(fd);
      continue;
    }
    auto* c = new (std::nothrow) Connection;
    if (!c) {
      close(fd);
      continue;
    }
    c->fd = fd;
    // The handler and the timer share c; whichever fires first closes c, which also deletes the
    // other.
    c->handler = ecore_main_fd_handler_add(fd, ECORE_FD_READ, onConnectionData, c, nullptr, nullptr);
    c->timeout = ecore_timer_add(kClientTimeout, onConnectionTimeout, c);
    gInstance.connections.push_back(c);
  }
  return ECORE_CALLBACK_RENEW;
}

}  // namespace

// $XDG_RUNTIME_DIR is used only when it is absolute, otherwise a folder under /tmp named after the
// uid; an empty result means privateDir refused the folder.
std::string app_instance_runtime_dir(void) {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  std::string dir;
  if (runtime && runtime[0] == '/') {
    dir = std::string(runtime) + "/pictavo";
  } else {
    dir = "/tmp/pictavo-" + std::to_string(getuid());
  }
  return privateDir(dir) ? dir : std::string();
}

AppInstanceRole app_instance_claim_or_hand_off(int argc, char** argv) {
  const std::vector<std::string> paths = app_control_paths_from_args(argc, argv);
  // A process that already holds the lock gets PRIMARY again without touching the socket.
  if (gInstance.lockFd >= 0) return AppInstanceRole::PRIMARY;
  const std::string dir = app_instance_runtime_dir();
  if (dir.empty()) {
    LYLOG_W("No private runtime folder: running without single-instance routing");
    return AppInstanceRole::PRIMARY;
  }
  const std::string socketPath = dir + "/instance.socket";
  const std::string lockPath = dir + "/instance.lock";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kClaimRetryMs);
  // Every round tries the hand-off first, so a primary that binds while this process waits still
  // receives the paths.
  for (;;) {
    switch (handOff(socketPath, paths)) {
      case HandOff::DONE:
        return AppInstanceRole::HANDED_OFF;
      case HandOff::FAILED:
        LYLOG_E("The running instance did not take the launch; starting on our own");
        return AppInstanceRole::PRIMARY;
      case HandOff::NO_INSTANCE:
        break;
    }
    // O_NOFOLLOW refuses a symlink at the lock path.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      LYLOG_E("Cannot open %s: %s", lockPath.c_str(), strerror(errno));
      return AppInstanceRole::PRIMARY;
    }
    // Non-blocking: the process whose flock succeeds is primary and keeps fd open for its
    // lifetime.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      gInstance.lockFd = fd;
      // Even without a socket this process stays primary; later launches find no socket, fail the
      // lock, and start on their own after kClaimRetryMs.
      if (!bindSocket(socketPath)) LYLOG_E("Later launches will start processes of their own");
      return AppInstanceRole::PRIMARY;
    }
    close(fd);
    // Another process holds the claim but has no socket yet: it is starting.
    if (std::chrono::steady_clock::now() > deadline) {
      LYLOG_E("Another instance is stuck starting; starting on our own");
      return AppInstanceRole::PRIMARY;
    }
    // About 150 rounds fit within kClaimRetryMs.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Only a process that bound the socket can listen. Each call replaces deliver, but the handler is
// added once.
bool app_instance_listen(std::function<void(const std::vector<std::string>&)> deliver) {
  if (gInstance.listenFd < 0) return false;
  gInstance.deliver = std::move(deliver);
  if (!gInstance.listenHandler)
    gInstance.listenHandler =
        ecore_main_fd_handler_add(gInstance.listenFd, ECORE_FD_READ, onListen, nullptr, nullptr, nullptr);
  return gInstance.listenHandler != nullptr;
}

void app_instance_release(void) {
  while (!gInstance.connections.empty()) closeConnection(gInstance.connections.back());
  if (gInstance.listenHandler) ecore_main_fd_handler_del(gInstance.listenHandler);
  gInstance.listenHandler = nullptr;
  if (gInstance.listenFd >= 0) {
    close(gInstance.listenFd);
    // The socket file is unlinked only by the process that bound it.
    unlink(gInstance.socketPath.c_str());
  }
  gInstance.listenFd = -1;
  gInstance.deliver = nullptr;
  // The lock file stays: removing it would let two processes lock two files.
  if (gInstance.lockFd >= 0) close(gInstance.lockFd);
  gInstance.lockFd = -1;
}
