#pragma once

#include <QProcess>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace test {

// Another workstation: this test program started again to run the tests `filter` names, with
// the variables given added to the environment (how the worker finds its database and its part).
std::unique_ptr<QProcess> AvviaPostazione(const QString &filter,
                                          const std::vector<std::pair<QString, QString>> &variabili,
                                          QProcess::ProcessChannelMode canali = QProcess::ForwardedChannels);

// Waits for each workstation to end and expects a clean exit from each.
void AttendiPostazioni(const std::vector<std::unique_ptr<QProcess>> &postazioni);

} // namespace test
