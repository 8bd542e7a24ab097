#pragma once

namespace ui {

// Results of modal forms and message dialogs. mrOk equals QDialog::Accepted, so a form that
// calls accept() returns mrOk; ShowModal reports a rejected form (Esc, the close box) as mrCancel.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

} // namespace ui
