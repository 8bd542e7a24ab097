#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QRadioButton;

namespace db {
class Query;
} // namespace db
namespace ui {
class DBGrid;
} // namespace ui

// "Logistica Magazzino": the articles of a department with one of their four location sets
// (picking, storage 1 to 3). Enter opens the article on its "Logistica" tab; confirming there
// brings the list back on that article. Modeless, on top, centred; frees itself when closed.
class TFLogMag : public QDialog {
    Q_OBJECT
public:
    explicit TFLogMag(QWidget *owner);
    ~TFLogMag() override;

    int CodArt = 0; // the article opened from the list

    db::Query *QueryReparti = nullptr;
    db::Query *Query1 = nullptr;
    QComboBox *ComboReparto = nullptr; // "Reparto"
    QRadioButton *RadioPicking = nullptr;
    QRadioButton *RadioStoccaggio[3] = {};
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *BitBtnEsci = nullptr;
    QPushButton *BitBtnStampa = nullptr;

    // The column prefix of the chosen location set: "p_", "s1_", "s2_" or "s3_".
    QString Prefisso() const;
    // Re-binds the location columns and re-opens the list on the chosen department.
    void Aggiorna();
    // Enter on a row: the article form owned by the list, on "Logistica", in edit.
    void ApriArticolo();
    // After the article form confirmed: the list again, on CodArt.
    void ArticoloConfermato();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};

namespace masterdata {
// Enables "Logistica Magazzino" in the main window.
void RegisterLogMagForms();
} // namespace masterdata
