#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <stdexcept>

// The outside text layouts: supplier order files ("Sony", "Ramu", the barcode terminal's
// "Lettore" outbox file) and the document text files ("C:\FA" + number + ".DOC", the till sales
// file "C:\MOVTOT.G2"). Each builder returns the file's bytes, lines ended by CR LF; a value wider
// than its field refuses the whole file, naming the field.
namespace outside {

class CampoTroppoLungo : public std::runtime_error {
public:
    explicit CampoTroppoLungo(const QString &campo) : std::runtime_error(campo.toStdString()), m_campo(campo)
    {
    }
    QString Campo() const { return m_campo; }

private:
    QString m_campo;
};

struct RigaTracciato {
    int codiceArticolo = 0;
    QString prodotto; // the supplier's product code, empty when none
    QString codice;   // the code the document model shows
    QString ean;      // the article's EAN code (CODICEBARRE or the latest LISTFOR row)
    double quantita = 0;
    double unitarioIE = 0;
    double unitarioIC = 0;
    bool scheda = false; // the article's first customer commitment has Scheda "S"
    int magazzino = 0;
};

QByteArray TracciatoOrdineSony(const QString &idCli, int numDoc, const QList<RigaTracciato> &righe);
QByteArray TracciatoOrdineRamu(const QString &idCli, const QDate &data, int numDoc,
                               const QList<RigaTracciato> &righe);

struct Penna {
    QString modello; // Preferiti.LettoreOttico
    int lunghezzaCodice = 13;
    int lunghezzaQuantita = 0;
};
QByteArray TracciatoOrdineLettore(const Penna &penna, const QList<RigaTracciato> &righe);
// PathSMTP + address + "#F#Ord" + the order number's last five of eight digits + "Pdv" + the first
// line's store "00" + ".txt".
QString FileOrdineLettore(const QString &pathSmtp, const QString &email, int numDoc, int magazzino);

QByteArray TracciatoDocumentoTesto(const QList<RigaTracciato> &righe);
QString FileDocumentoTesto(int numDoc); // "C:\FA" + "000000" + ".DOC"
QByteArray TracciatoMovtot(const QDate &data, const QList<RigaTracciato> &righe);

} // namespace outside
