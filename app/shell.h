#pragma once

#include <QObject>
#include <QPointer>

#include "form2.h"

#include <memory>

class Form1;

// Start-up and the program's two lasting windows: the splash first, then the
// main menu, which lives until the program ends.
class Shell : public QObject {
    Q_OBJECT
public:
    Shell();
    ~Shell() override;

    // Shows the splash window; nothing else happens until its timer fires.
    void start();

    Form2 *splash() const { return splash_; }
    Form1 *mainMenu() const { return mainMenu_.get(); }

signals:
    void programEnded();

private:
    void showMainMenu();

    QPointer<Form2> splash_;
    std::unique_ptr<Form1> mainMenu_;
};
