#pragma once

#include "files/files.h"
#include "platform/console/output.h"

namespace preview {

// Tells each transfer a preview would make, in place of the -v line:
// "Would rename A.DAT to A.000", "Would copy ...", "Would move ...". A
// transfer that would fail or keep its source says nothing more than the
// messages the run gives for it.
class PreviewReport : public files::TransferWatcher {
 public:
  explicit PreviewReport(platform::Output& out) : out_(out) {}
  bool starting(const files::Transfer&) override { return true; }
  void finished(const files::Transfer& transfer, files::TransferEnd end) override;
  bool tells_each_transfer() const override { return true; }
  // "Would create folder D:\LOGS\2027", in place of the -v line.
  void made_folder(files::FileJob& job, const std::string& folder) override;

 private:
  platform::Output& out_;
};

}  // namespace preview
