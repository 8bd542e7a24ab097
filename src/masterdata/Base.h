#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace db {
class Dataset;
class Query;
} // namespace db

// "Unifica Anagrafiche Cliente": merges the subject CodCliVecchio of the registry Archivio
// ("Clienti" or "Fornitori") into a subject chosen in the list, whose key is left in CodCliBase
// (0 when nothing was merged). Tabella is the opening form's table, whose current row, the old
// subject, is deleted by the merge.
class TFBase : public QDialog {
    Q_OBJECT
public:
    explicit TFBase(QWidget *owner);
    ~TFBase() override;

    QString Archivio = QStringLiteral("Clienti");
    int CodCliVecchio = 0;
    int CodCliBase = 0;
    int CodMas = 0;
    db::Dataset *Tabella = nullptr;

    db::Query *Query1 = nullptr;
    QComboBox *DBLookupComboBox1 = nullptr; // "Nominativo Base"
    QPushButton *BitBtn1 = nullptr;         // "&Continua"
    QPushButton *BitBtn2 = nullptr;         // "&Annulla"

    // Chooses the base subject by key in the list (tests and callers that preset it).
    void Scegli(int codCli);
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    bool m_shown = false;
};
