// Sound samples that widget tests can hear: the audio manager opened on OpenAL Soft's
// null device (the test run sets ALSOFT_DRIVERS=null) with its update thread stopped,
// so that no sample ends or leaves on its own; sound resources of a short tone
// registered under the given names; and the names of the samples started since,
// read from the manager's own listing of its entries.
//
// Depends on the audio manager, sound resources, the resource registry, the log
// recorder and the support's Ogg Vorbis encoder.
#pragma once

#include <string>
#include <vector>

#include "Support/TempDir.h"

namespace testsupport {

class SampleKit {
public:
    // The tone is written into the folder, which the virtual file system must reach
    // (the widget kit mounts its folder as the write directory).
    SampleKit(const TempDir& folder, const std::vector<std::string>& names);
    // Stops every sample, closes the device and drops the resources.
    ~SampleKit();
    SampleKit(const SampleKit&) = delete;
    SampleKit& operator=(const SampleKit&) = delete;

    bool IsOpen() const;
    // The resource name of every sample started and not cleared, oldest first.
    std::vector<std::string> Played() const;
    // Stops every sample: Played is empty afterwards.
    void Clear();
};

}  // namespace testsupport
