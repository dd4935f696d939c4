// What the query hands on to the fetch unchanged: the proxy, the local file
// and the FTP flags. Both hand-off blocks carry them under the same names.
#pragma once

#include "downloader/fixed_field.h"

#include <cstdint>
#include <string>

namespace brelix {

struct TransferSettings {
    std::string Proxy;
    std::string LocalFile;
    int32_t Passive = 0;
    int32_t FailIfExists = 0;
    int32_t TransferType = 0;
};

template <class Block> void readTransferSettings(const Block& block, TransferSettings& out) {
    out.Proxy = fieldText(block.Proxy);
    out.LocalFile = fieldText(block.LocalFile);
    out.Passive = block.Passive;
    out.FailIfExists = block.FailIfExists;
    out.TransferType = block.TransferType;
}

// From any settings that carry them by these names. False when a text does
// not fit its field; it is never cut.
template <class Settings, class Block>
bool writeTransferSettings(const Settings& settings, Block& block) {
    if (!copyToField(block.Proxy, settings.Proxy) ||
        !copyToField(block.LocalFile, settings.LocalFile))
        return false;
    block.Passive = settings.Passive;
    block.FailIfExists = settings.FailIfExists;
    block.TransferType = settings.TransferType;
    return true;
}

} // namespace brelix
