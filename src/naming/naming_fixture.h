#pragma once

#include <gtest/gtest.h>

#include <string>

#include "naming/naming.h"
#include "platform/console/output.h"
#include "platform/dos/dos.h"
#include "platform/fake/fake_host.h"
#include "platform/host_dos/host_dos.h"
#include "settings/run_options.h"

namespace naming {

// The date texts of 25 December 1989.
inline DateFields christmas_1989() { return DateFields{"89", "12", "25", "358"}; }

// A namer over the in-memory host, drive C at "/c", on 25 December 1989.
struct NamingFixture {
  platform::FakeHost host;
  platform::StringOutput out;
  platform::HostDos dos{host, out};
  settings::RunOptions options;
  NamingPlan plan;
  SequenceState sequence;

  NamingFixture() { plan.date = christmas_1989(); }

  Namer namer(NameMode mode) { return Namer{options, plan, mode, sequence, dos, out}; }

  // The DOS layer must be started before any existence test.
  void start_dos() {
    std::string problem;
    ASSERT_EQ(dos.start(problem), 0) << problem;
  }
};

}  // namespace naming
