#pragma once

#include "cli/recorders.h"
#include "platform/host/host.h"
#include "platform/host_dos/host_dos.h"
#include "platform/host_dos/host_files.h"
#include "preview/preview_host.h"
#include "preview/preview_interpreter.h"

namespace cli {

// The preview, the journal and the undo over a host's file system.
class HostRecorders : public Recorders {
 public:
  HostRecorders(platform::Host& host, platform::Output& out)
      : overlay_(host, host), previewServices_(overlay_, host, host, out), files_(host, host) {
    previewServices_.carry_out_every_interpreter(preview::run_unseen_interpreter);
  }

  int run(CommandLine& line, platform::DosServices& dos, platform::Output& out) override;

 private:
  preview::PreviewHost overlay_;
  platform::HostDos previewServices_;
  platform::HostFiles files_;
};

}  // namespace cli
