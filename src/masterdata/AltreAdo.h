#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Informazioni su adozioni titolo": the schools that adopt a book, with their classes.
class TFAltreAdo : public QDialog {
    Q_OBJECT
public:
    explicit TFAltreAdo(QWidget *owner);
    ~TFAltreAdo() override;

    int CodArt = 0; // the book; set before showing
    db::Query *Query1 = nullptr;
    QLabel *Label1 = nullptr; // title
    QLabel *Label2 = nullptr; // author
    ui::DBGrid *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr; // "&Esci"

protected:
    void showEvent(QShowEvent *event) override;
};

namespace masterdata {
// Shows the adoptions of a book modally, owned by `owner` (the adoptions form, the article form's
// "Adozioni Istituti").
void ApriAltreAdozioni(QWidget *owner, int codArt);
} // namespace masterdata
