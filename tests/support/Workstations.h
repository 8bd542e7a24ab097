#pragma once

#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TDati;

namespace test {

// Another workstation: this test program started again to run the tests `filter` names, with
// the variables given added to the environment (how the worker finds its database and its part).
std::unique_ptr<QProcess> AvviaPostazione(const QString &filter,
                                          const std::vector<std::pair<QString, QString>> &variabili,
                                          QProcess::ProcessChannelMode canali = QProcess::ForwardedChannels);

// Waits for each workstation to end and expects a clean exit from each.
void AttendiPostazioni(const std::vector<std::unique_ptr<QProcess>> &postazioni);

// A worker workstation's data module on the test server's company `server` (as the worker's
// variables name it): both company connections, the workstation's own local tables, the settings
// record.
void ApriPostazioneSuServer(TDati &dati, const QString &server);

// The body of a test that runs only as the other workstation's process of the test `di`: the
// variable `file` names the company on the test server, and `agisce` gets the workstation's data
// module open on it, in a data folder of its own. Skipped where the variable is not set.
void ComeAltraPostazione(const char *file, const char *di, const std::function<void(TDati &)> &agisce);

} // namespace test
