// The windows the sweeps open besides those of the commands: windows that a button of another
// window opens, each opened as its button opens it, in the states that show all its fields.
#include "StartupFixture.h"

#include "app/Aperture.h"
#include "outside/Importa.h"
#include "shell/Main.h"

#include <QComboBox>

namespace test {

const QList<OtherWindow> &OtherWindows()
{
    static const QList<OtherWindow> windows{
        // The supplier form's "&Importa", on the track last used (the standard one's options).
        {"TFImporta",
         [] {
             if (app::Aperture::ImportaCatalogo) app::Aperture::ImportaCatalogo(Main);
         }},
        // The same on the group track, whose options are the promotion and the list.
        {"TFImporta (Gruppo)",
         [] {
             auto *form = new TFImporta(Main);
             form->setAttribute(Qt::WA_DeleteOnClose);
             form->show();
             form->ComboBox1->setCurrentIndex(form->ComboBox1->findText(QStringLiteral("Gruppo")));
         }},
    };
    return windows;
}

} // namespace test
