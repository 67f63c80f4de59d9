/*
 * Whole-file byte helpers for tests that report failure to open by exception.
 */
#pragma once

#include <QByteArray>
#include <QString>

namespace vestra::testing {

QByteArray read_bytes(const QString &path);
void write_bytes(const QString &path, const QByteArray &bytes);

} // namespace vestra::testing
