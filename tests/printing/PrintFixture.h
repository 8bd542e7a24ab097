#pragma once

#include "app/Dati.h"
#include "support/DataFolder.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

class TQRDialog;
namespace rep {
class PreparedReport;
struct PrintOptions;
} // namespace rep

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace printtest {

// A report code that only the tests register: a three-row list titled "Elenco Prove" whose
// description lines are "Elenco v.2/2006" and "Note di prova", and whose creation copies the
// manager's header and footer lines into its labels TestaPagina and PiediPagina (read back
// through CreatedHeader and CreatedFooter).
constexpr int CodiceProva = 200;
// A code whose opener fails, as a report form whose creation fails would.
constexpr int CodiceGuasto = 201;
// The same list twice as a composite report.
constexpr int CodiceComposito = 202;
// The list once per row of the manager's copy table (its Table10 pointed at "copie").
constexpr int CodiceCopie = 203;
// A text-mode print: "&OK" counts in DirectPrints(), no preview.
constexpr int CodiceTesto = 204;
int DirectPrints();
void RegisterTestReports();
QString CreatedHeader();
QString CreatedFooter();

// What reached the printer.
struct PrintCall {
    int pages = 0;
    int copies = 0;
    int printerIndex = -1;
    int bin = -1;
};

// A new company in a fresh data folder, the data module connected to it with the settings,
// the workstation profile and the lists the dialogs use open, and an outbox and upload folder.
class PrintTest : public test::DataFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void SetSetting(const QString &column, const QVariant &value);
    void SetProfile(const QString &column, const QVariant &value);
    QVariant Profile(const QString &column) const;
    void Exec(const QString &sql, const QVariantList &params = {});

    // Sends the dialog's prints to `prints` instead of a printer.
    void Record(TQRDialog &dialog);
    QStringList Files(const QString &folder) const;

    std::unique_ptr<TDati> m_dati;
    QTemporaryDir m_folders;
    QString m_outbox, m_upload; // both end with "/"
    std::vector<PrintCall> m_prints;
};

} // namespace printtest
