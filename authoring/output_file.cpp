// authoring/output_file.cpp - the output name settled, checked and written.
//
// A regular file is written under a temporary name beside it and renamed into place, so that a
// reader sees the old file or the whole new one. The temporary name is short and fixed in
// length, so that any name the file system takes for the output also works for it, and it is
// removed when an end signal comes before the rename.
#include "authoring/output_file.hpp"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "authoring/error.hpp"

namespace authoring {

namespace {

constexpr int kMaxLinks = 40;  // as many as the kernel follows in one path
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCleanupSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];

// The temporary file in progress, for the signal handler: its folder's descriptor and its name
// there in a fixed buffer, since a handler may not touch a std::string.
char pending_temp_[NAME_MAX + 1];
volatile sig_atomic_t pending_folder_ = -1;
volatile sig_atomic_t pending_set_ = 0;
struct sigaction previous_[kCleanupSignalCount];
bool installed_[kCleanupSignalCount] = {};

void OnCleanupSignal(int sig) {
  if (pending_set_) unlinkat(pending_folder_, pending_temp_, 0);
  pending_set_ = 0;
  for (int i = 0; i < kCleanupSignalCount; ++i) {
    if (kCleanupSignals[i] == sig && installed_[i]) sigaction(sig, &previous_[i], nullptr);
  }
  // Delivered again under the previous disposition (the default ends the program) on return.
  raise(sig);
}

void BlockCleanupSignals(sigset_t* old) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals)
    sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, old);
}

// A signal the program was told to ignore (nohup) stays ignored.
// A file-size limit (ulimit -f) would end the program by SIGXFSZ in the middle of the write;
// ignored, it makes the write fail (EFBIG), and the failure removes the file like any other.
struct sigaction previous_xfsz_;
bool xfsz_ignored_ = false;

void InstallCleanup() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  xfsz_ignored_ = sigaction(SIGXFSZ, &ignore, &previous_xfsz_) == 0;
  for (int i = 0; i < kCleanupSignalCount; ++i) {
    struct sigaction action {};
    action.sa_handler = OnCleanupSignal;
    sigemptyset(&action.sa_mask);
    installed_[i] = false;
    if (sigaction(kCleanupSignals[i], nullptr, &previous_[i]) != 0) continue;
    if (previous_[i].sa_handler == SIG_IGN) continue;
    installed_[i] = sigaction(kCleanupSignals[i], &action, nullptr) == 0;
  }
}

void RemoveCleanup() {
  if (xfsz_ignored_) sigaction(SIGXFSZ, &previous_xfsz_, nullptr);
  xfsz_ignored_ = false;
  for (int i = 0; i < kCleanupSignalCount; ++i) {
    if (installed_[i]) sigaction(kCleanupSignals[i], &previous_[i], nullptr);
    installed_[i] = false;
  }
}

std::string Reason(int error) {
  return std::strerror(error);
}

[[noreturn]] void CannotWrite(const std::string& name, int error) {
  throw Error(name, 0, 0, "cannot be written: " + Reason(error));
}

mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The name a new file is made under: links followed to their end, to a target that does not
// exist yet (a dangling link makes its target).
std::string FinalName(const std::string& name) {
  std::string path = name;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX + 1];
    ssize_t n = readlink(path.c_str(), target, PATH_MAX);
    if (n < 0) CannotWrite(name, errno);
    target[n] = 0;
    path = target[0] == '/' ? std::string(target) : FolderOf(path) + target;
  }
  CannotWrite(name, ELOOP);
}

// Writes all bytes to fd; 0 or the error.
int WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    done += static_cast<size_t>(put);
  }
  return 0;
}

bool SameObject(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
         (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

// The name by which the object behind a descriptor opened with O_PATH is opened again: the
// system's link to the object itself, so that no name is looked up a second time.
std::string ObjectPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A descriptor for writing to the device or pipe that object (opened with O_PATH) is, or -1
// with errno. Opened through the object itself, a pipe is waited on for a reader as before;
// without /proc the name is opened without waiting and must still lead to the object checked.
int OpenDirect(const std::string& name, int object, const struct stat& checked) {
  int fd = open(ObjectPath(object).c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) {
    fd = open(name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd < 0) return -1;
  struct stat now;
  if (fstat(fd, &now) != 0 || !SameObject(now, checked)) {
    close(fd);
    errno = ESTALE;
    return -1;
  }
  return fd;
}

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    int e = errno;
    close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

// A device, a named pipe or a socket takes the bytes as they are written; there is no file to
// replace. What is written to is the object that was checked, whatever the name leads to by
// now. A reader of the pipe that goes away gives an error, not the end of the program.
void WriteDirect(const std::string& name, int object, const struct stat& st,
                 const std::string& bytes) {
  int fd = -1;
  if (S_ISSOCK(st.st_mode)) {
    // Reached through the object, a socket is the one checked; only a socket can be connected
    // to, so the name itself, where /proc is missing, can lead to nothing else.
    fd = ConnectTo(ObjectPath(object));
    if (fd < 0 && errno == ENOENT) fd = ConnectTo(name);
  } else {
    fd = OpenDirect(name, object, st);
  }
  if (fd < 0) {
    if (errno == ESTALE)
      throw Error(name, 0, 0, "changed while it was checked; nothing is written");
    CannotWrite(name, errno);
  }
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &saved);
  int error = WriteAll(fd, bytes);
  sigaction(SIGPIPE, &saved, nullptr);
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error != 0) CannotWrite(name, error);
}

void WriteStandardOutput(const std::string& bytes, OutputKind kind, std::ostream& out) {
  // A program's or a document's stored bytes on a terminal would be taken as its commands.
  if (kind != OutputKind::kText && &out == &std::cout && isatty(STDOUT_FILENO))
    throw Error(std::string("standard output is a terminal; ") +
                (kind == OutputKind::kProgram ? "a document is" : "raw bytes are") +
                " not written to one (give -o FILE)");
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  if (!out) throw Error("standard output", 0, 0, "cannot be written");
}

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A short name, new in the folder: 6 random letters or digits behind a fixed stem.
int CreateTemporary(int folder, char (&name)[NAME_MAX + 1]) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    std::memcpy(name, ".selfdoc-", 9);
    for (size_t i = 0; i < sizeof random; ++i)
      name[9 + i] = kLetters[random[i] % (sizeof kLetters - 1)];
    name[15] = 0;
    int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

PendingFile::PendingFile(const std::string& path, mode_t mode)
    : PendingFile(path, -1, path.substr(path.rfind('/') + 1), mode) {}

PendingFile::PendingFile(const std::string& name, int folder, const std::string& base, mode_t mode)
    : path_(name), base_(base) {
  if (folder < 0) {
    // The folder of the name as typed: the temporary is made beside it, and the rename is
    // done in that very folder whatever its name leads to meanwhile.
    std::string dir = FolderOf(name);
    folder = open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) CannotWrite(name, errno);
  } else {
    folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (folder < 0) CannotWrite(name, errno);
  }
  folder_ = folder;
  char temp[NAME_MAX + 1];
  sigset_t old;
  BlockCleanupSignals(&old);
  fd_ = CreateTemporary(folder_, temp);
  if (fd_ >= 0) {
    std::memcpy(pending_temp_, temp, sizeof temp);
    pending_folder_ = folder_;
    pending_set_ = 1;
    InstallCleanup();
    temp_ = temp;
  }
  int e = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd_ < 0) {
    close(folder_);
    folder_ = -1;
    CannotWrite(name, e);
  }
  if (fchmod(fd_, mode) != 0) Fail(errno);
}

PendingFile::~PendingFile() {
  Discard();
  if (folder_ >= 0) close(folder_);
}

void PendingFile::Discard() {
  if (temp_.empty()) return;
  sigset_t old;
  BlockCleanupSignals(&old);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  unlinkat(folder_, temp_.c_str(), 0);
  temp_.clear();
  pending_set_ = 0;
  RemoveCleanup();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void PendingFile::Fail(int error) {
  Discard();
  CannotWrite(path_, error);
}

void PendingFile::KeepOwner(uid_t owner, gid_t group) {
  // Only the superuser may give a file away: anyone else's new file stays their own, which is
  // what the replaced file was unless they could not have written it.
  [[maybe_unused]] const int refused = fchown(fd_, owner, group);
}

void PendingFile::Write(const std::string& bytes) {
  int error = WriteAll(fd_, bytes);
  if (error != 0) Fail(error);
}

void PendingFile::Commit(bool only_new) {
  if (fsync(fd_) != 0) Fail(errno);
  int e = close(fd_) == 0 ? 0 : errno;
  fd_ = -1;
  if (e != 0) Fail(e);
  sigset_t old;
  BlockCleanupSignals(&old);
  // A file that was not there when the name was checked is made, never put over an entry that
  // appeared meanwhile: by a rename that replaces nothing, or, where the file system has none,
  // by a second link, which fails as well on a name that is taken.
  int done = -1;
  if (only_new) {
    done = renameat2(folder_, temp_.c_str(), folder_, base_.c_str(), RENAME_NOREPLACE);
    if (done != 0 && errno != EINVAL && errno != ENOSYS) e = errno;
    if (done != 0 && e == 0) {
      done = linkat(folder_, temp_.c_str(), folder_, base_.c_str(), 0);
      if (done == 0) unlinkat(folder_, temp_.c_str(), 0);
      // Only a file system without links at all (FAT) is left to the plain rename.
      if (done != 0 && errno != EPERM && errno != EOPNOTSUPP) e = errno;
    }
  }
  if (done != 0 && e == 0) done = renameat(folder_, temp_.c_str(), folder_, base_.c_str());
  if (done != 0 && e == 0) e = errno;
  if (done == 0) {
    temp_.clear();
    pending_set_ = 0;
    RemoveCleanup();
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (done != 0) Fail(e);
}

void WriteOutputFile(const std::string& name, const std::string& bytes, OutputKind kind,
                     const std::vector<SourceFile>& sources, std::ostream& standard_output) {
  const bool executable = kind == OutputKind::kProgram;
  if (name == "-") {
    WriteStandardOutput(bytes, kind, standard_output);
    return;
  }
  if (name.empty()) throw Error("-o: an empty name is no file");
  // What the name leads to, links followed by the system (also the links of /proc, whose text
  // names no file: /proc/self/fd/1 -> pipe:[...]), held open without being opened for writing:
  // no pipe is waited on and no device started. Every check below is made on that object, and
  // what is written is that object.
  Descriptor object(open(name.c_str(), O_PATH | O_CLOEXEC));
  struct stat st;
  const bool exists = object.get() >= 0;
  if (!exists && errno != ENOENT) CannotWrite(name, errno);
  if (exists && fstat(object.get(), &st) != 0) CannotWrite(name, errno);
  if (exists) {
    if (S_ISDIR(st.st_mode)) throw Error(name, 0, 0, "is a folder, not a file");
    for (const SourceFile& source : sources) {
      struct stat in;
      if (stat(source.path.c_str(), &in) == 0 && in.st_dev == st.st_dev && in.st_ino == st.st_ino)
        throw Error(
            name, 0, 0,
            "is " + source.role + " (" + source.path + "); the output must be another file");
    }
    // A disk or partition would lose what it holds to a mistyped name.
    if (S_ISBLK(st.st_mode))
      throw Error(name, 0, 0,
                  "is a block device (a disk or a partition); nothing is written to it");
    if (!S_ISREG(st.st_mode)) {
      WriteDirect(name, object.get(), st, bytes);
      return;
    }
    // Nobody may write a file of no write bits, the superuser neither, who could otherwise
    // replace it through the rename.
    if ((st.st_mode & 0222) == 0) throw Error(name, 0, 0, "is read-only; it is left as it is");
  }
  // The file itself is replaced, under its own name in its own folder, so that a link to it
  // stays a link; a new one is made where the name's links end (a dangling link makes its
  // target).
  std::string path = name;
  if (exists) {
    char resolved[PATH_MAX + 1];
    if (realpath(name.c_str(), resolved) == nullptr) CannotWrite(name, errno);
    path = resolved;
  } else {
    path = FinalName(name);
  }
  const std::string dir = FolderOf(path);
  const std::string base = path.substr(dir.size());
  Descriptor folder(open(dir.empty() ? "." : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) CannotWrite(name, errno);
  if (exists) {
    // The entry to be replaced must be the file checked above, not one swapped in since.
    struct stat entry;
    if (fstatat(folder.get(), base.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        !SameObject(entry, st))
      throw Error(name, 0, 0, "changed while it was checked; nothing is written");
    if (faccessat(folder.get(), base.c_str(), W_OK, 0) != 0)
      throw Error(name, 0, 0, "is read-only; it is left as it is");
  }
  const mode_t mask = CurrentUmask();
  mode_t mode = (executable ? 0777 : 0666) & ~mask;
  // A file replaced keeps its permissions (set-id bits aside), with the run bits a document
  // needs.
  if (exists) mode = (st.st_mode & 0777) | (executable ? (0111 & ~mask) : 0);
  PendingFile pending(name, folder.get(), base, mode);
  if (exists) pending.KeepOwner(st.st_uid, st.st_gid);
  pending.Write(bytes);
  pending.Commit(!exists);
}

}  // namespace authoring
