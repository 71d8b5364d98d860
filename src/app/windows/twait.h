#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class WaitModel;

// The progress window of the archive reads (Wait). It mirrors the session's WaitModel: its texts,
// and whether it is up, centred on the main window, modal or not. Shown modally, it returns to
// the model's caller only once the model has closed; the message loop keeps running meanwhile,
// so the engine, the radio and the decoders work. Its button is the operator's stop or close
// request; the window never closes itself: the exchange engine closes it through the model on its
// next idle tick. So the title bar has no buttons, and Esc and the window manager's close do
// nothing while it is up.
//
// Label1 shows the model's title, Label2 its caption, Edit1 its count and Button1 its button
// text; Button1Click is the model's stop request.
class TWait : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 322;
    static constexpr int ClientHeight = 176;

    TWait(WaitModel &model, QWidget *mainWindow);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    void fitCaption();
    void Button1Click();
    void mirrorModel();
    void modelShown();
    void modelClosed();
    void centreOnMainWindow();

    WaitModel &m_model;
    QLabel *Label1;
    QLabel *Label2;
    QLineEdit *Edit1;
    QPushButton *Button1;
};
