/*
 * Passes the parent to QFrame and sets up nothing else.
 */
#include "shell/calm_application_menu.h"

CalmApplicationMenu::CalmApplicationMenu(QWidget *parent) : QFrame(parent) {}
