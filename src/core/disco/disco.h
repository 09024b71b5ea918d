#pragma once
// Disk helpers: byte formatting for everything shown to the user.
#include <QString>

#include <cstdint>

namespace lumora {

// 1 KB = 1024 bytes; B, KB and MB whole; GB and TB with one decimal and a decimal comma.
QString formatarBytes(std::int64_t n);

}  // namespace lumora
