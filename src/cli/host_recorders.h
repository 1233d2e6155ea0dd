#pragma once

#include "cli/recorders.h"
#include "platform/host/host.h"
#include "platform/host_dos/host_dos.h"
#include "platform/host_dos/host_files.h"
#include "preview/preview_host.h"

namespace cli {

// The preview, the journal and the undo over a host's file system.
class HostRecorders : public Recorders {
 public:
  HostRecorders(platform::Host& host, platform::Output& out)
      : overlay_(host), previewServices_(overlay_, out), files_(host) {}

  int run(CommandLine& line, platform::DosServices& dos, platform::Output& out) override;

 private:
  preview::PreviewHost overlay_;
  platform::HostDos previewServices_;
  platform::HostFiles files_;
};

}  // namespace cli
