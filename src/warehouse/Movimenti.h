#pragma once

#include <QDate>
#include <QDialog>

class QAction;
class QLineEdit;
class QPushButton;

namespace db {
class Query;
}
namespace ui {
class DBGrid;
}

// "Movimentazione Articolo": the single movements of one causale of an article, with the partner
// of each; opens a movement's document, or corrects its quantity ("Rettifica Quantità"). The
// stock window prepares it and shows it modally.
class TFMovimenti : public QDialog {
    Q_OBJECT
public:
    explicit TFMovimenti(QWidget *owner);
    ~TFMovimenti() override;

    // The movements of `causale` (CODMAG.Id_Mag) of the article; `periodo`: registered from `dal`
    // to `al`; `media`: only those with a unit price.
    void Prepara(int articolo, const QString &causale, bool media, bool periodo, const QDate &dal,
                 const QDate &al);

    db::Query *Query1 = nullptr;
    ui::DBGrid *DBGrid1 = nullptr;
    QAction *RettificaQuantita1 = nullptr;
    QLineEdit *Quantita = nullptr;  // "Quantità", shown by the correction
    QPushButton *Accetta = nullptr; // "&Accetta "
    QPushButton *Stampa = nullptr;  // no action
    QPushButton *Esci = nullptr;

    void ApriDocumento();
    void RettificaClick();
    void AccettaClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildUi();
    void Apri();
    int m_articolo = 0;
    QString m_quantita; // the last quantity typed that reads as a number
    // While "&Accetta " shows its refusal: the message takes the focus from the quantity field,
    // which is no leaving of it to be checked again.
    bool m_rifiuto = false;
};
