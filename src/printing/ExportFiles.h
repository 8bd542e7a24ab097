#pragma once

#include <QString>

namespace rep {
class PreparedReport;
}

// Files the print manager writes: the e-mail outbox message and the group upload file. Names
// built from data (an e-mail address, a description line, a report title) never leave their
// folder and hold no character that a file system refuses.
namespace printing {

// The export kind of the settings column TipoMessaggio.
enum class ExportKind { None, Pdf, Rtf, Qrp };
// "Acrobat (PDF)", "Word (RTF)", "Standard (QRP)"; any other text is None.
ExportKind ExportKindOf(const QString &tipoMessaggio);
// ".pdf", ".rtf", ".qrp"; empty for None.
QString ExtensionOf(ExportKind kind);

// The job name of a description line: "/" and "." become "_", as does every character that
// a file name may not hold (separators, drive colons, wildcards, control characters).
QString JobName(const QString &descriptionLine);

// PathSMTP + DestinatarioPosta + job name + extension. Throws rep::Error for an unusable
// recipient ("Indirizzo di posta non valido!"), an export kind of None or an empty folder.
QString OutboxFile(const QString &pathSmtp, const QString &destinatario, const QString &descriptionLine,
                   ExportKind kind);
// GruppoUpload + report title + extension. A title with refused characters has them replaced;
// an empty title leaves the extension alone as the name. The description line is not used.
// Throws as above.
QString UploadFile(const QString &gruppoUpload, const QString &title, const QString &descriptionLine,
                   ExportKind kind);

// Writes the prepared pages in the kind's format; throws rep::Error when nothing was written.
void ExportAs(const rep::PreparedReport &report, ExportKind kind, const QString &path);

} // namespace printing
