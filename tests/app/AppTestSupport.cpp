// SPDX-FileCopyrightText: 2026 The MIDI authors
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QItemSelectionModel>
#include <QTreeView>

#include "Add.h"
#include "Clicks.h"

namespace midi::test {

// Drives the Add/Edit dialog and reads the tune list through the real widgets. While an
// AddDialogScript lives, the static hook CAdd::s_modal counts the run, calls the script and
// returns the dialog's own result, so the script has to finish the dialog, for instance with
// Click. The list helpers ask the view's model, so row numbers count the rows now shown.
AddDialogScript::AddDialogScript(std::function<void(CAdd&)> script)
{
    CAdd::s_modal = [this, script](CAdd& dlg) {
        ++runs;
        script(dlg);
        return dlg.result();
    };
}

AddDialogScript::~AddDialogScript()
{
    // The hook holds this object's address, so it must go before the object does. It is set to
    // null, not to an earlier hook, so scopes do not nest.
    CAdd::s_modal = nullptr;
}

void SetField(CAdd& dlg, const char* szIdName, const std::string& strText)
{
    const QString text = QString::fromStdString(strText);
    if (auto* pEdit = dlg.findChild<QLineEdit*>(szIdName))
        pEdit->setText(text);
    else if (auto* pMulti = dlg.findChild<QPlainTextEdit*>(szIdName))
        pMulti->setPlainText(text);
    else
        ADD_FAILURE() << "no field " << szIdName;
}

std::string GetField(CAdd& dlg, const char* szIdName)
{
    if (auto* pEdit = dlg.findChild<QLineEdit*>(szIdName))
        return pEdit->text().toStdString();
    if (auto* pMulti = dlg.findChild<QPlainTextEdit*>(szIdName))
        return pMulti->toPlainText().toStdString();
    // The failure does not stop the test, so the caller goes on with an empty string.
    ADD_FAILURE() << "no field " << szIdName;
    return {};
}

void Click(CAdd& dlg, const char* szIdName)
{
    auto* pButton = dlg.findChild<QPushButton*>(szIdName);
    // ASSERT leaves only this function; the calling test runs on with the failure recorded.
    ASSERT_NE(pButton, nullptr) << szIdName;
    pButton->click();
}

std::vector<std::string> Rows(const QTreeView* pList)
{
    std::vector<std::string> rows;
    const QAbstractItemModel* pModel = pList->model();
    for (int i = 0; i < pModel->rowCount(); ++i) {
        std::string row;
        // The separator goes before each cell but the first: "Air" and "Zed" give "Air|Zed".
        for (int c = 0; c < pModel->columnCount(); ++c)
            row += (c ? "|" : "") + pModel->index(i, c).data().toString().toStdString();
        rows.push_back(row);
    }
    return rows;
}

std::vector<long> RowIDs(const QTreeView* pList)
{
    std::vector<long> ids;
    const QAbstractItemModel* pModel = pList->model();
    for (int i = 0; i < pModel->rowCount(); ++i)
        ids.push_back(static_cast<long>(pModel->index(i, 0).data(Qt::UserRole).toLongLong()));
    return ids;
}

std::vector<int> SelectedRows(const QTreeView* pList)
{
    std::vector<int> rows;
    for (int i = 0; i < pList->model()->rowCount(); ++i) {
        // True only when the whole row is selected, not a single cell.
        if (pList->selectionModel()->isRowSelected(i, QModelIndex()))
            rows.push_back(i);
    }
    return rows;
}

int RowCount(const QTreeView* pList)
{
    return pList->model()->rowCount();
}

int ColumnCount(const QTreeView* pList)
{
    return pList->model()->columnCount();
}

std::string HeaderText(const QTreeView* pList, int nColumn)
{
    return pList->model()->headerData(nColumn, Qt::Horizontal).toString().toStdString();
}

void SelectRow(QTreeView* pList, int nRow)
{
    QWidget* pWindow = pList->window();
    // A click needs a laid-out window on screen, so wait until it is exposed.
    if (!pWindow->isVisible()) {
        pWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    }
    miditest::ClickRow(pList, nRow);
}

} // namespace midi::test
