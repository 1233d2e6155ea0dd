/*
 * Translates errno values into DOS error codes with one stateless switch; several values share a
 * code, so the original errno cannot be recovered from the result.
 */
#include "platform/posix/posix_errors.h"

#include <cerrno>

#include "platform/dos/dos_errors.h"

namespace platform {

int dos_error_of_errno(int error) {
  switch (error) {
    case ENOENT:
      return dos_error::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::pathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
      return dos_error::accessDenied;
    case EBADF:
      return dos_error::invalidHandle;
    case EXDEV:
      return dos_error::notSameDevice;
    case EROFS:
      return dos_error::writeProtected;
    case EIO:
      return dos_error::generalFailure;
    case EBUSY:
    case ETXTBSY:
      return dos_error::sharingViolation;
    case ENOSPC:
    case EDQUOT:
      return dos_error::diskFull;
    case EEXIST:
      return dos_error::fileExists;
    case EINVAL:
      return dos_error::invalidParameter;
    // Zero has no case of its own and ends here too, so a caller must ask only after a call has
    // failed.
    default:
      return dos_error::unknown;
  }
}

}  // namespace platform
