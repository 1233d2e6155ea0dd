#pragma once

// The DOS error codes the services answer with: INT 21h's own, which Win32
// keeps for the same failures. Every host maps its own errors onto these
// once; -1 stands for a failure no code describes.
namespace platform::dos_error {

inline constexpr int fileNotFound = 2;
inline constexpr int pathNotFound = 3;
inline constexpr int tooManyOpenFiles = 4;
inline constexpr int accessDenied = 5;
inline constexpr int invalidHandle = 6;
inline constexpr int notSameDevice = 17;
inline constexpr int noMoreFiles = 18;
inline constexpr int writeProtected = 19;
inline constexpr int generalFailure = 31;
inline constexpr int sharingViolation = 32;
inline constexpr int diskFull = 39;
inline constexpr int fileExists = 80;
inline constexpr int invalidParameter = 87;
inline constexpr int directoryNotEmpty = 145;
inline constexpr int unknown = -1;
// No DOS code: a rename the host reported done whose entry is not at its
// new name afterwards.
inline constexpr int notAtNewName = -3;

}  // namespace platform::dos_error
