#pragma once
// What the Search Melody dialog and the two results dialogs have in common:
// OnInitDialog runs once, just before the dialog first shows; Escape and the
// close box end the dialog with IDCANCEL; and their push buttons are plain
// buttons that Enter does not press.

#include <QDialog>

class QPushButton;
class QRect;
class QString;

class CDialogBase : public QDialog {
    Q_OBJECT
public:
    // A dialog with a title bar, a system menu and a close box.
    explicit CDialogBase(QWidget* pParent = nullptr);

    // Runs before the dialog first shows.
    virtual bool OnInitDialog() = 0;

    void setVisible(bool bVisible) override;
    // Escape and the close box end the dialog with IDCANCEL.
    void reject() override;

protected:
    // A push button of the dialog, named strId, at rect (pixels), that is no
    // default button.
    QPushButton* AddButton(const QString& text, const QString& strId, const QRect& rect);

private:
    bool m_bInitialised = false;
};
