#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTabWidget;

namespace db {
class Database;
class Dataset;
} // namespace db

namespace pos {

// The device columns of the workstation profile that the user's saved profile keeps, in the
// order they are copied.
const QStringList &ColonnePeriferiche();

// Copies them from the workstation profile `preferiti` into the saved profile of its name
// (PREFERITI.Nome) on `main`: yes/no values as "S"/"N", the ports, speed, till count, price
// lists and timeout as whole numbers, the rest as text. Returns false when that profile is
// missing, and nothing is written.
bool CopiaPerifericheNelProfilo(db::Dataset &preferiti, db::Database &main);

// "Gestione Periferiche": the barcode reader, the tills and the scales of the workstation, on
// three pages. "&Conferma" keeps them, in the workstation's and in the user's profile; "&Annulla"
// drops what was typed.
class TFPeriferiche : public QDialog {
    Q_OBJECT
public:
    explicit TFPeriferiche(QWidget *owner);
    ~TFPeriferiche() override;

    void Button1Click(); // "&Conferma"
    void Button2Click(); // "&Annulla"

    QTabWidget *PageControl1 = nullptr; // "Lettore Ottico", "Barriera Casse", "Rete Bilance"
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    bool m_aperto = false;
};

} // namespace pos
