/*
 * Writes one line for each transfer that ends as Done and for each folder made, filling the names
 * into a fixed text chosen by the transfer's method.
 */
#include "preview/preview_report.h"

namespace preview {

namespace {

constexpr std::string_view wouldRename = "Would rename %s to %s\n";
constexpr std::string_view wouldCopy = "Would copy %s to %s\n";
constexpr std::string_view wouldMove = "Would move %s to %s\n";
constexpr std::string_view wouldCreateFolder = "Would create folder %s\n";

std::string_view line_for(files::TransferMethod method) {
  switch (method) {
    case files::TransferMethod::Rename:
      return wouldRename;
    case files::TransferMethod::Copy:
      return wouldCopy;
    // Move leaves the switch for the return below it, which gives the function a value on every
    // path.
    case files::TransferMethod::Move:
      break;
  }
  return wouldMove;
}

}  // namespace

void PreviewReport::finished(const files::Transfer& transfer, files::TransferEnd end) {
  if (end != files::TransferEnd::Done) return;
  out_.write(platform::fill(line_for(transfer.method), {transfer.source, transfer.destination}));
}

void PreviewReport::made_folder(files::FileJob&, const std::string& folder) {
  out_.write(platform::fill(wouldCreateFolder, {folder}));
}

}  // namespace preview
