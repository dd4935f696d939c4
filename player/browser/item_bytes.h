// A name need not be UTF-8: an item shows it as best it can and keeps its
// bytes for whoever reads it back (a file name, a folder name with its marker).
#pragma once

#include <QByteArray>
#include <QVariant>

#include <string>

namespace tunavo {

inline constexpr int kBytesRole = Qt::UserRole;

inline QVariant bytesData(const std::string& text) {
    return QByteArray::fromStdString(text);
}

inline std::string textOfBytesData(const QVariant& data) {
    return data.toByteArray().toStdString();
}

} // namespace tunavo
