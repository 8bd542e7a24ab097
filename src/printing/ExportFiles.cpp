/*
 * Composes the paths of exported reports and writes the files. OutboxFile and UploadFile each
 * check the folder setting, build the name, add the extension of the kind and pass the result
 * through Inside, which refuses a path outside the folder. ExportAs is a separate step that writes
 * the pages to a given path. Failures found here are reported as rep::Error.
 */
#include "printing/ExportFiles.h"

#include "printing/Recipient.h"

#include "platform/report/Error.h"
#include "platform/report/Export.h"

#include <QDir>
#include <QFileInfo>

namespace printing {

namespace {

bool IsRefused(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringLiteral("/\\:*?\"<>|").contains(c);
}

// Replaces one character by one, so the length is kept: "Fatt. 12/A" becomes "Fatt_ 12_A" with
// dots, and "Fatt. 12_A" without.
QString Replaced(QString text, bool dots)
{
    for (QChar &c : text)
        if (IsRefused(c) || (dots && c == QLatin1Char('.'))) c = QLatin1Char('_');
    return text;
}

// Blanks and dots at the end of a name are dropped by some file systems; a name made only of
// them is no name.
QString Trimmed(QString name)
{
    while (!name.isEmpty() && (name.back() == QLatin1Char(' ') || name.back() == QLatin1Char('.')))
        name.chop(1);
    return name;
}

// The result ends in a separator, so a name can be appended directly. The text in `what` completes
// the Italian message.
QString Folder(const QString &folder, const char *what)
{
    if (folder.trimmed().isEmpty())
        throw rep::Error(
            QStringLiteral("Cartella %1 non impostata: nessun file creato.").arg(QLatin1String(what)));
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
    return folder + QLatin1Char('/');
}

// Turns None into an error, where ExtensionOf would give an empty text and so a name without
// extension.
QString Extension(ExportKind kind)
{
    if (kind == ExportKind::None)
        throw rep::Error(
            QStringLiteral("Tipo messaggio non previsto nelle impostazioni: nessun file creato."));
    return ExtensionOf(kind);
}

// The name must land in the folder itself, whatever it holds.
QString Inside(const QString &folder, const QString &name)
{
    const QString path = folder + name;
    // The recipient in OutboxFile does not go through Replaced, so this test matters there: a name
    // "a/b" in folder "out/" has the directory "out/a", which differs from "out".
    if (QFileInfo(path).absoluteDir() != QDir(folder))
        throw rep::Error(QStringLiteral("Nome file non valido: %1").arg(name));
    return path;
}

} // namespace

ExportKind ExportKindOf(const QString &tipoMessaggio)
{
    // The comparison is exact, case and blanks included, so a changed wording in the settings
    // gives None.
    if (tipoMessaggio == QLatin1String("Acrobat (PDF)")) return ExportKind::Pdf;
    if (tipoMessaggio == QLatin1String("Word (RTF)")) return ExportKind::Rtf;
    if (tipoMessaggio == QLatin1String("Standard (QRP)")) return ExportKind::Qrp;
    return ExportKind::None;
}

QString ExtensionOf(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Pdf:
        return QStringLiteral(".pdf");
    case ExportKind::Rtf:
        return QStringLiteral(".rtf");
    case ExportKind::Qrp:
        return QStringLiteral(".qrp");
    case ExportKind::None:
        break;
    }
    return QString();
}

QString JobName(const QString &descriptionLine)
{
    return Replaced(descriptionLine, true);
}

QString OutboxFile(const QString &pathSmtp, const QString &destinatario, const QString &descriptionLine,
                   ExportKind kind)
{
    // The recipient is checked before the folder, so its message comes first when both are
    // unusable.
    if (!IsValidRecipient(destinatario)) throw rep::Error(QStringLiteral("Indirizzo di posta non valido!"));
    const QString folder = Folder(pathSmtp, "della posta in uscita");
    return Inside(folder, destinatario + JobName(descriptionLine) + Extension(kind));
}

QString UploadFile(const QString &gruppoUpload, const QString &title, const QString &descriptionLine,
                   ExportKind kind)
{
    Q_UNUSED(descriptionLine);
    const QString folder = Folder(gruppoUpload, "di trasmissione del gruppo");
    // The installations of the group find the file by the report's title alone: a report without
    // one uploads under the extension alone, as it always has.
    const QString name = Trimmed(Replaced(title, false));
    // The extension is added after the trimming, which would otherwise not reach the end of the
    // title: "Bilancio 2/3." gives "Bilancio 2_3.pdf" for Pdf.
    return Inside(folder, name + Extension(kind));
}

void ExportAs(const rep::PreparedReport &report, ExportKind kind, const QString &path)
{
    switch (kind) {
    case ExportKind::Pdf:
        rep::ExportPdf(report, path);
        break;
    case ExportKind::Rtf:
        rep::ExportRtf(report, path);
        break;
    case ExportKind::Qrp:
        rep::SaveReport(report, path);
        break;
    case ExportKind::None:
        // Extension throws for None, so the break below is not reached.
        Extension(kind);
        break;
    }
    if (!QFileInfo(path).isFile())
        throw rep::Error(QStringLiteral("Il file %1 non è stato creato.").arg(path));
}

} // namespace printing
