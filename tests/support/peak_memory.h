// How much memory part of a test took at its peak, for tests of untrusted
// input whose subject is a memory budget: their bounds are generous, yet far
// below what a fault costs. Linux: the peak is reset by /proc/self/clear_refs.
#pragma once

#include <fstream>
#include <string>

class PeakMemory {
  public:
    // Starts measuring from the process's resident memory now.
    PeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        start_ = statusKiB("VmRSS:");
    }
    // How far the resident memory rose above the start at its highest, in MiB.
    long growthMiB() const { return (statusKiB("VmHWM:") - start_) / 1024; }

  private:
    static long statusKiB(const std::string& field) {
        std::ifstream status("/proc/self/status");
        std::string name;
        long kib = 0;
        while (status >> name) {
            if (name == field && status >> kib)
                return kib;
            status.ignore(1 << 12, '\n');
        }
        return 0;
    }

    long start_ = 0;
};
