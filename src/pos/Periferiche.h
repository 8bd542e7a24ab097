#pragma once

#include <QList>
#include <QString>

// The tills and scales a workstation can name (Preferiti.ModelloCassa, Preferiti.ModelloBilancia)
// and the operations each one supports. Names are compared whole and case-sensitive; a name
// outside these lists selects no operation anywhere.
namespace pos {

// Till models, in the order of the settings list.
struct ModelloCassa {
    QString nome;
    QString scontrinoDocumento; // the document receipt: writer name, empty when none
    QString scontrinoAcconto;   // the deposit receipt
    QString richiamoScontrino;  // recall of a receipt into a document
    QString fileArticoli;       // the till's article file
    QString parametriRicezione; // parameters of the sales reception
    bool postaVendite = false;  // its sales file is posted as a document
    bool seriale = false;       // reached on a serial port rather than through command files
};

// Scale models, in the order of the settings list.
struct ModelloBilancia {
    QString nome;
    QString fileArticoli;
    QString primaDellaRicezione; // the step before the sales reception
    bool postaVendite = false;
};

const QList<ModelloCassa> &ModelliCassa();
const QList<ModelloBilancia> &ModelliBilancia();

// The model of that exact name, or nullptr.
const ModelloCassa *TrovaCassa(const QString &nome);
const ModelloBilancia *TrovaBilancia(const QString &nome);

// The till models with a receipt of their own.
inline const QString kIbmEntry01 = QStringLiteral("IBM Entry 01");
inline const QString kSidSmart = QStringLiteral("SID Smart");
inline const QString kHostSystem = QStringLiteral("Host System");
inline const QString kDitronDs280 = QStringLiteral("DITRON DS-280");

} // namespace pos
