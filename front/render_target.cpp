#include "front/render_target.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "front/exit_cleanup.h"
#include "input/fatal.h"

namespace {

// The temporary file to remove if the run ends before Commit; a fixed
// buffer, as a signal handler reads it.
char pendingTemporary[PATH_MAX + 1];

void RemovePendingTemporary() {
  if (pendingTemporary[0]) unlink(pendingTemporary);
  pendingTemporary[0] = '\0';
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void RefuseTarget(const char* path, const char* why) {
  std::string message = std::string("'") + path + "' " + why;
  Fatal(message.c_str());
}

// The kernel's rule for shared folders such as /tmp (protected_symlinks):
// another user's link in a sticky, world-writable folder is not followed,
// so that nobody can steer a render onto a file of ours.
bool MayFollow(const struct stat& link, const std::string& folder) {
  struct stat shared;
  if (stat(folder.c_str(), &shared) != 0) return true;
  bool sharedFolder = (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH);
  return !sharedFolder || link.st_uid == geteuid() || link.st_uid == shared.st_uid;
}

// Where a chain of symbolic links ends: the file to replace, or the name to
// create where the last link dangles, so that the links stay links. A
// relative link is read from its own folder.
std::string FollowedTarget(const char* path) {
  std::string current = path;
  std::vector<std::pair<dev_t, ino_t>> links;
  struct stat link;
  while (lstat(current.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::pair<dev_t, ino_t> id{link.st_dev, link.st_ino};
    if (std::find(links.begin(), links.end(), id) != links.end())
      RefuseTarget(path, "leads into a loop of symbolic links");
    links.push_back(id);
    std::string folder = FolderOf(current);
    if (!MayFollow(link, folder))
      RefuseTarget(path,
                   "leads through another user's symbolic link in a shared folder, "
                   "which is not followed");
    char text[PATH_MAX];
    ssize_t length = readlink(current.c_str(), text, sizeof text);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof text))
      FatalAbout("Cannot open output file", path, length < 0 ? errno : ENAMETOOLONG);
    std::string next(text, static_cast<size_t>(length));
    current = next[0] == '/' ? next : (folder == "/" ? "" : folder) + "/" + next;
  }
  return current;
}

// The temporary name's parts around its stem: "." STEM ".tarvex-XXXXXX".
constexpr char kTemporaryTag[] = ".tarvex-";
constexpr size_t kTemporaryExtra = 1 + sizeof kTemporaryTag - 1 + 6;

// The stem of the temporary name: the target's name, or, when that would
// pass the folder's limit on names, its beginning cut between UTF-8
// characters and a hash of the whole, so that each long name keeps a
// pattern of its own.
std::string TemporaryStem(const std::string& base, const std::string& folder) {
  long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  size_t nameMax = limit > 0 ? static_cast<size_t>(limit) : NAME_MAX;
  if (base.size() + kTemporaryExtra <= nameMax) return base;
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : base) hash = (hash ^ c) * 16777619u;
  char mark[10];
  std::snprintf(mark, sizeof mark, "~%08x", hash);
  size_t keep = nameMax > kTemporaryExtra + 9 ? nameMax - kTemporaryExtra - 9 : 0;
  while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.substr(0, keep) + mark;
}

// Whether `name` is one of the temporary names that begin with `start`:
// mkstemp ends them with six letters or digits.
bool IsTemporaryName(const char* name, const std::string& start) {
  if (std::strncmp(name, start.c_str(), start.size()) != 0) return false;
  const char* tail = name + start.size();
  if (std::strlen(tail) != 6) return false;
  for (; *tail; ++tail)
    if (!(('0' <= *tail && *tail <= '9') || ('A' <= *tail && *tail <= 'Z') ||
          ('a' <= *tail && *tail <= 'z')))
      return false;
  return true;
}

// A render holds a lock on its temporary file to the end, and a killed one
// (SIGKILL cannot be caught) leaves the file unlocked. A lock rather than a
// process id in the name: the kernel drops it with the process, so a reused
// id cannot make a leftover look alive, nor can a render on another machine
// sharing the folder look dead where the file system shares locks (NFS
// does). Removes this target's leftovers: regular files of ours, of its own
// pattern, that nobody holds.
void RemoveStaleTemporaries(const std::string& folder, const std::string& start) {
  DIR* listing = opendir(folder.c_str());
  if (!listing) return;
  int at = dirfd(listing);
  while (dirent* entry = readdir(listing)) {
    if (!IsTemporaryName(entry->d_name, start)) continue;
    struct stat named;
    if (fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
        named.st_uid != geteuid())
      continue;
    // Either access gets the lock; a file may have been given a mode that
    // does not let us read it.
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int file = openat(at, entry->d_name, O_RDONLY | flags);
    if (file < 0 && errno == EACCES) file = openat(at, entry->d_name, O_WRONLY | flags);
    if (file < 0) continue;
    struct stat opened;
    if (flock(file, LOCK_EX | LOCK_NB) == 0 && fstat(file, &opened) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
      unlinkat(at, entry->d_name, 0);
    close(file);
  }
  closedir(listing);
}

// Locks a new temporary file for the run and checks that it still has its
// name: a render of the same target starting at the same moment may have
// taken it for a leftover before the lock. On a file system without locks
// nobody removes it.
bool HeldInPlace(int descriptor, const char* name) {
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  struct stat held, named;
  return fstat(descriptor, &held) == 0 && lstat(name, &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

mode_t CreationMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TargetKind ClassifyTarget(const char* path, int moduleDescriptor) {
  if (std::strcmp(path, "-") == 0) return TargetKind::kStandardOutput;
  struct stat target;
  if (stat(path, &target) != 0) return TargetKind::kCreate;
  struct stat module;
  if (fstat(moduleDescriptor, &module) == 0 && module.st_dev == target.st_dev &&
      module.st_ino == target.st_ino)
    return TargetKind::kSameAsModule;
  return S_ISREG(target.st_mode) ? TargetKind::kReplace : TargetKind::kDirect;
}

void RenderTarget::Prepare(const char* path, std::FILE* module) {
  // Checked here, before the song is loaded: an empty name would otherwise
  // only fail at the rename, after the whole render.
  if (!path[0]) Fatal("The output file name is empty");
  TargetKind kind = ClassifyTarget(path, fileno(module));
  if (kind == TargetKind::kSameAsModule)
    RefuseTarget(path, "is the module file itself, not an output file");
  target_ = path;
  writePath_ = path;
  if (kind != TargetKind::kReplace && kind != TargetKind::kCreate) return;

  target_ = FollowedTarget(path);
  std::string folder = FolderOf(target_);
  std::string start = "." + TemporaryStem(BaseOf(target_), folder) + kTemporaryTag;
  std::string pattern = folder + "/" + start + "XXXXXX";
  if (pattern.size() > PATH_MAX) FatalAbout("Cannot open output file", path, ENAMETOOLONG);
  RemoveStaleTemporaries(folder, start);
  AddExitCleanup(RemovePendingTemporary);
  int descriptor = -1;
  // Three names taken from under us in a row: the folder is not ours to use.
  int error = EEXIST;
  for (int attempt = 0; attempt < 3 && descriptor < 0; ++attempt) {
    std::strcpy(pendingTemporary, pattern.c_str());
    descriptor = mkostemp(pendingTemporary, O_CLOEXEC);
    if (descriptor < 0) {
      error = errno;
      break;
    }
    if (!HeldInPlace(descriptor, pendingTemporary)) {
      close(descriptor);
      descriptor = -1;
    }
  }
  if (descriptor < 0) {
    pendingTemporary[0] = '\0';
    FatalAbout("Cannot open output file", path, error);
  }
  // The new file takes the old one's permissions and owner, or those a
  // newly created file would have.
  struct stat old;
  if (kind == TargetKind::kReplace && stat(target_.c_str(), &old) == 0) {
    fchmod(descriptor, old.st_mode & 07777);
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0) {
      // Only root may give a file away; an ordinary user's copy stays theirs.
    }
  } else {
    fchmod(descriptor, CreationMode());
  }
  lock_ = descriptor;
  writePath_ = pendingTemporary;
  temporary_ = true;
}

void RenderTarget::Commit() {
  if (!temporary_) return;
  if (std::rename(writePath_.c_str(), target_.c_str()) != 0)
    FatalAbout("Cannot write output file", target_.c_str(), errno);
  pendingTemporary[0] = '\0';
  RemoveExitCleanup(RemovePendingTemporary);
  temporary_ = false;
  close(lock_);
  lock_ = -1;
}

RenderTarget::~RenderTarget() {
  if (!temporary_) return;
  RemovePendingTemporary();
  RemoveExitCleanup(RemovePendingTemporary);
  close(lock_);
}
