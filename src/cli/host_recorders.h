#pragma once

#include "cli/message_router.h"
#include "cli/recorders.h"
#include "files/free_watcher.h"
#include "platform/host/host.h"
#include "platform/host_dos/host_dos.h"
#include "platform/host_dos/host_files.h"
#include "preview/preview_host.h"
#include "preview/preview_interpreter.h"

namespace cli {

// The preview, the journal and the undo over a host's file system, and the
// options that watch a run: --status=strict reads the messages `router`
// counted, --progress draws on `terminal`.
class HostRecorders : public Recorders {
 public:
  // `terminal` is standard error when it is a terminal, for --progress; else none.
  HostRecorders(platform::Host& host, platform::Output& out, const MessageRouter* router,
                platform::Output* terminal)
      : host_(host),
        overlay_(host, host),
        previewServices_(overlay_, host, host, out),
        files_(host, host),
        router_(router),
        terminal_(terminal) {
    previewServices_.carry_out_every_interpreter(preview::run_unseen_interpreter);
  }

  int run(CommandLine& line, platform::DosServices& dos, platform::Output& out) override;

 private:
  int run_recorded(CommandLine& line, platform::DosServices& dos, platform::Output& out);
  void take_run_date(CommandLine& line);
  files::FreeWatcher::TakenNow taken_now(platform::DosServices& dos);
  int watched(CommandLine& line, platform::DosServices& dos, platform::Output& out,
              files::TransferWatcher* watcher);

  platform::Host& host_;
  preview::PreviewHost overlay_;
  platform::HostDos previewServices_;
  platform::HostFiles files_;
  const MessageRouter* router_;  // none when no option reads the messages
  platform::Output* terminal_;
};

}  // namespace cli
