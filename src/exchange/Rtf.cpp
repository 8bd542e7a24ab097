/*
 * Converts between a QTextDocument and RTF. ScriviRtf builds the body first, numbering fonts and
 * colours as it meets them, and then puts the two tables in front of it. LeggiRtf drives Lettore,
 * which walks the bytes once with a stack of Stato, one for each open group; text gathers in
 * m_testo and Scarica inserts it with the formatting on top of the stack. The reader therefore has
 * to call Scarica before a group, a format or a paragraph changes.
 */
#include "exchange/Rtf.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

namespace exchange {

namespace {

QByteArray Testo(const QString &testo)
{
    QByteArray uscita;
    for (const QChar c : testo) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            uscita += '\\';
            uscita += char(u);
        } else if (u == '\t') {
            uscita += "\\tab ";
        } else if (u == 0x2028 || u == '\n') {
            uscita += "\\line ";
        } else if (u >= 0x20 && u < 0x80) {
            uscita += char(u);
        } else if (u >= 0x20) {
            // \uN takes a signed 16-bit number; "?" is what a reader without Unicode shows.
            uscita += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return uscita;
}

} // namespace

QByteArray ScriviRtf(const QTextDocument &documento)
{
    QStringList font;
    QList<QColor> colori;
    QByteArray corpo;
    for (QTextBlock blocco = documento.begin(); blocco.isValid(); blocco = blocco.next()) {
        // \pard clears the settings of the paragraph before, so the alignment is written for each
        // block, left included.
        corpo += "\\pard";
        const Qt::Alignment allineamento = blocco.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (allineamento & Qt::AlignHCenter)
            corpo += "\\qc";
        else if (allineamento & Qt::AlignRight)
            corpo += "\\qr";
        else if (allineamento & Qt::AlignJustify)
            corpo += "\\qj";
        else
            corpo += "\\ql";
        corpo += ' ';
        for (auto it = blocco.begin(); !it.atEnd(); ++it) {
            const QTextFragment frammento = it.fragment();
            if (!frammento.isValid()) continue;
            const QTextCharFormat formato = frammento.charFormat();
            // A fragment without a family or size of its own takes the document's default, so the
            // result does not depend on what the reading program assumes.
            QString famiglia = formato.fontFamilies().toStringList().value(0);
            if (famiglia.isEmpty()) famiglia = documento.defaultFont().family();
            if (!font.contains(famiglia)) font << famiglia;
            const double punti =
                formato.fontPointSize() > 0 ? formato.fontPointSize() : documento.defaultFont().pointSizeF();
            // Each fragment is a group of its own: the closing brace ends its font, weight and
            // colour, and nothing has to be switched off.
            corpo += "{\\f" + QByteArray::number(font.indexOf(famiglia));
            // \fs counts half points, so 10.5 becomes 21.
            if (punti > 0) corpo += "\\fs" + QByteArray::number(qRound(punti * 2));
            if (formato.fontWeight() >= QFont::DemiBold) corpo += "\\b";
            if (formato.fontItalic()) corpo += "\\i";
            if (formato.fontUnderline()) corpo += "\\ul";
            if (formato.foreground().style() != Qt::NoBrush) {
                const QColor colore = formato.foreground().color();
                if (!colori.contains(colore)) colori << colore;
                // One is added because entry 0 of the colour table is the empty one written below;
                // the first colour met is \cf1.
                corpo += "\\cf" + QByteArray::number(colori.indexOf(colore) + 1);
            }
            corpo += ' ' + Testo(frammento.text()) + '}';
        }
        // \par separates blocks; one after the last block would read back as an extra empty
        // paragraph.
        if (blocco.next().isValid()) corpo += "\\par\n";
    }
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < font.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil " + Testo(font[i]) + ";}";
    rtf += "}\n{\\colortbl ;";
    for (const QColor &c : std::as_const(colori))
        rtf += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
               QByteArray::number(c.blue()) + ';';
    rtf += "}\n" + corpo + "\n}\n";
    return rtf;
}

namespace {

// The state a group carries: destinations and character formatting.
struct Stato {
    // Where the characters of a group go: into the document, into a font name, into the colour
    // table, or nowhere.
    enum class Destinazione { Testo, Font, Colori, Salta } destinazione = Destinazione::Testo;
    bool grassetto = false, corsivo = false, sottolineato = false;
    // Font -1, like 0 points and colour 0 below, means not set: Scarica then leaves that property
    // out.
    int font = -1;
    double punti = 0;
    int colore = 0;
    int saltaDopoUnicode = 1; // \ucN
};

// Holds a reference to the bytes, which must outlive the reader. An object serves for one Leggi,
// since position, tables and pending text are not reset.
class Lettore {
public:
    Lettore(const QByteArray &rtf, QTextDocument &documento) : m_rtf(rtf), m_cursore(&documento)
    {
        m_cp1252 = QStringDecoder("windows-1252");
    }

    void Leggi()
    {
        // The bottom state guarantees that Corrente has something to return, even for text outside
        // a group.
        m_pila.push_back(Stato());
        while (m_pos < m_rtf.size()) {
            const char c = m_rtf[m_pos];
            if (c == '{') {
                Scarica();
                // A group inherits the formatting around it and changes only its own copy.
                m_pila.push_back(m_pila.back());
                ++m_pos;
            } else if (c == '}') {
                // Must come before the state is popped, or the text would get the formatting of
                // the outer group.
                Scarica();
                FineGruppo();
                ++m_pos;
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // Bare line ends only lay out the source; they are not part of the text.
                ++m_pos;
            } else {
                Carattere(QChar::fromLatin1(c), c);
                ++m_pos;
            }
        }
        // The last paragraph may have no \par behind it, so its text and alignment are applied
        // here.
        Scarica();
        ApplicaAllineamento();
    }

private:
    Stato &Corrente() { return m_pila.back(); }

    void FineGruppo()
    {
        // Surplus closing braces leave the bottom state in place.
        if (m_pila.size() > 1) m_pila.pop_back();
    }

    // Sends one character to the current destination. grezzo is the undecoded byte, by which the
    // ';' closing a font name or a colour entry is recognised.
    void Carattere(QChar carattere, char grezzo)
    {
        Stato &s = Corrente();
        switch (s.destinazione) {
        case Stato::Destinazione::Salta:
            return;
        case Stato::Destinazione::Font:
            if (grezzo == ';') {
                m_font[m_fontCorrente] = m_nomeFont.trimmed();
                m_nomeFont.clear();
            } else {
                m_nomeFont += carattere;
            }
            return;
        case Stato::Destinazione::Colori:
            if (grezzo == ';') {
                // An entry without components is kept as an invalid colour to hold its place: in
                // {\colortbl ;\red255\green0\blue0;} red gets index 1, which is where \cf1 looks.
                m_colori << (m_coloreAperto ? QColor(m_rosso, m_verde, m_blu) : QColor());
                m_coloreAperto = false;
                m_rosso = m_verde = m_blu = 0;
            }
            return;
        case Stato::Destinazione::Testo:
            break;
        }
        if (m_saltare > 0) {
            --m_saltare;
            return;
        }
        m_testo += carattere;
    }

    // Writes the text gathered so far with the formatting it was gathered under.
    void Scarica()
    {
        if (m_testo.isEmpty()) return;
        const Stato &s = m_pila.back();
        QTextCharFormat formato;
        formato.setFontWeight(s.grassetto ? QFont::Bold : QFont::Normal);
        formato.setFontItalic(s.corsivo);
        formato.setFontUnderline(s.sottolineato);
        // A font number missing from the table leaves the family unset; a colour index out of
        // range is likewise ignored below.
        if (m_font.contains(s.font)) formato.setFontFamilies({m_font.value(s.font)});
        if (s.punti > 0) formato.setFontPointSize(s.punti);
        if (s.colore > 0 && s.colore < m_colori.size() && m_colori[s.colore].isValid())
            formato.setForeground(m_colori[s.colore]);
        m_cursore.insertText(m_testo, formato);
        m_testo.clear();
    }

    // Applied when the paragraph ends, because the alignment word may come after some of its text.
    void ApplicaAllineamento()
    {
        QTextBlockFormat blocco = m_cursore.blockFormat();
        blocco.setAlignment(m_allineamento);
        m_cursore.setBlockFormat(blocco);
    }

    void ControlWord()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_rtf.size()) return;
        const char c = m_rtf[m_pos];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_pos;
            if (c == '\'') {
                // Two hexadecimal digits give one Windows-1252 byte: \'e9 is é and \'80 is the
                // euro sign. Invalid digits add nothing.
                const QByteArray esadecimale = m_rtf.mid(m_pos, 2);
                m_pos += 2;
                bool ok = false;
                const char byte = char(esadecimale.toInt(&ok, 16));
                const QString decodificato = ok ? QString(m_cp1252.decode(QByteArray(1, byte))) : QString();
                if (!decodificato.isEmpty()) Carattere(decodificato.at(0), byte);
            } else if (c == '*') {
                Scarica();
                // \* marks a destination that a reader may ignore. The rest of the group is
                // skipped until its closing brace brings back the outer state.
                Corrente().destinazione = Stato::Destinazione::Salta;
            } else if (c == '~') {
                Carattere(QChar(0xa0), ' ');
            } else if (c == '\\' || c == '{' || c == '}') {
                Carattere(QChar::fromLatin1(c), c);
            } else if (c == '\n' || c == '\r') {
                Scarica();
                Paragrafo();
            }
            return;
        }
        QByteArray parola;
        while (m_pos < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf[m_pos])))
            parola += m_rtf[m_pos++];
        bool conNumero = false;
        int numero = 0;
        qsizetype inizio = m_pos;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') ++m_pos;
        while (m_pos < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf[m_pos])))
            ++m_pos;
        // A minus sign counts only with digits behind it; otherwise the position goes back and the
        // sign is read as text. So \fs24 gives "fs" with 24, and \b-x gives "b" without a number,
        // followed by "-x".
        if (m_pos > inizio && !(m_pos == inizio + 1 && m_rtf[inizio] == '-')) {
            numero = m_rtf.mid(inizio, m_pos - inizio).toInt();
            conNumero = true;
        } else {
            m_pos = inizio;
        }
        // One blank belongs to the word as its end mark; a second one is text.
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ') ++m_pos;
        Parola(parola, conNumero, numero);
    }

    void Paragrafo()
    {
        if (Corrente().destinazione != Stato::Destinazione::Testo) return;
        // The alignment goes to the block being closed, so it must be set before insertBlock moves
        // the cursor to the new one.
        ApplicaAllineamento();
        m_cursore.insertBlock();
    }

    void Parola(const QByteArray &parola, bool conNumero, int numero)
    {
        Stato &s = Corrente();
        // \b and \b1 switch on, \b0 switches off.
        const bool acceso = !conNumero || numero != 0;
        // Groups whose contents are not running text. Of a field only the instruction is skipped;
        // its result is still read.
        static const QList<QByteArray> saltati = {"stylesheet",
                                                  "info",
                                                  "pict",
                                                  "object",
                                                  "header",
                                                  "footer",
                                                  "headerl",
                                                  "headerr",
                                                  "headerf",
                                                  "footerl",
                                                  "footerr",
                                                  "footerf",
                                                  "listtable",
                                                  "listoverridetable",
                                                  "generator",
                                                  "themedata",
                                                  "colorschememapping",
                                                  "latentstyles",
                                                  "datastore",
                                                  "xmlnstbl",
                                                  "rsidtbl",
                                                  "mmathPr",
                                                  "fldinst"};
        if (parola == "fonttbl") {
            Scarica();
            s.destinazione = Stato::Destinazione::Font;
        } else if (parola == "colortbl") {
            Scarica();
            s.destinazione = Stato::Destinazione::Colori;
        } else if (saltati.contains(parola)) {
            Scarica();
            s.destinazione = Stato::Destinazione::Salta;
        } else if (s.destinazione == Stato::Destinazione::Font) {
            if (parola == "f") m_fontCorrente = numero;
        } else if (s.destinazione == Stato::Destinazione::Colori) {
            // Tells a real entry from the empty one even when its components are all 0, as in
            // black.
            m_coloreAperto = true;
            if (parola == "red") m_rosso = numero;
            if (parola == "green") m_verde = numero;
            if (parola == "blue") m_blu = numero;
        } else if (s.destinazione == Stato::Destinazione::Salta) {
            return;
        } else if (parola == "par") {
            Scarica();
            Paragrafo();
        } else if (parola == "line") {
            Carattere(QChar(0x2028), ' ');
        } else if (parola == "tab") {
            Carattere(QLatin1Char('\t'), '\t');
        } else if (parola == "u" && conNumero) {
            // Added before m_saltare is set, or a fresh count would swallow the character itself.
            // Negative numbers return to the 16-bit range: -3 becomes 65533.
            Carattere(QChar(char16_t(numero < 0 ? numero + 65536 : numero)), ' ');
            m_saltare = s.saltaDopoUnicode;
        } else {
            // The pending text still has the old formatting, so it is inserted before the state
            // changes.
            Scarica();
            if (parola == "b")
                s.grassetto = acceso;
            else if (parola == "i")
                s.corsivo = acceso;
            else if (parola == "ul")
                s.sottolineato = acceso;
            else if (parola == "ulnone")
                s.sottolineato = false;
            else if (parola == "f")
                s.font = numero;
            else if (parola == "fs")
                s.punti = numero / 2.0;
            else if (parola == "cf")
                s.colore = numero;
            else if (parola == "uc")
                s.saltaDopoUnicode = numero;
            else if (parola == "plain") {
                s.grassetto = s.corsivo = s.sottolineato = false;
                s.punti = 0;
                s.colore = 0;
            } else if (parola == "pard")
                m_allineamento = Qt::AlignLeft;
            else if (parola == "ql")
                m_allineamento = Qt::AlignLeft;
            else if (parola == "qc")
                m_allineamento = Qt::AlignHCenter;
            else if (parola == "qr")
                m_allineamento = Qt::AlignRight;
            else if (parola == "qj")
                m_allineamento = Qt::AlignJustify;
        }
    }

    const QByteArray &m_rtf;
    qsizetype m_pos = 0;
    QTextCursor m_cursore;
    QList<Stato> m_pila;
    QString m_testo;
    QHash<int, QString> m_font;
    int m_fontCorrente = 0;
    QString m_nomeFont;
    // The position in the list is the \cf index.
    QList<QColor> m_colori;
    bool m_coloreAperto = false;
    int m_rosso = 0, m_verde = 0, m_blu = 0;
    int m_saltare = 0;
    // Kept outside Stato: it holds until \pard or another alignment word, whatever groups close in
    // between.
    Qt::Alignment m_allineamento = Qt::AlignLeft;
    QStringDecoder m_cp1252;
};

} // namespace

// The signature is checked before the document is cleared, so refused bytes leave it as it was.
// Input that breaks off early still returns true, with the text read up to there.
bool LeggiRtf(const QByteArray &rtf, QTextDocument &documento)
{
    if (!rtf.startsWith("{\\rtf")) return false;
    documento.clear();
    Lettore(rtf, documento).Leggi();
    return true;
}

} // namespace exchange
