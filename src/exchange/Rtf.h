#pragma once

#include <QByteArray>

class QTextDocument;

// The rich text of circulars: what the circular editor styles (font, size, bold, italic,
// underline, colour, alignment), written as RTF and read back. The reader keeps the text of
// anything else and skips the control words it does not know.
namespace exchange {

QByteArray ScriviRtf(const QTextDocument &documento);
// Fills the document; false when the data do not start with "{\rtf".
bool LeggiRtf(const QByteArray &rtf, QTextDocument &documento);

} // namespace exchange
