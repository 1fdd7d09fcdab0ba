#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "Add.h"
#include "Clicks.h"

namespace midi::test {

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
    ADD_FAILURE() << "no field " << szIdName;
    return {};
}

void Click(CAdd& dlg, const char* szIdName)
{
    auto* pButton = dlg.findChild<QPushButton*>(szIdName);
    ASSERT_NE(pButton, nullptr) << szIdName;
    pButton->click();
}

std::vector<std::string> Rows(const QTreeWidget* pList)
{
    std::vector<std::string> rows;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pItem = pList->topLevelItem(i);
        std::string row;
        for (int c = 0; c < pList->columnCount(); ++c)
            row += (c ? "|" : "") + pItem->text(c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

std::vector<long> RowIDs(const QTreeWidget* pList)
{
    std::vector<long> ids;
    for (int i = 0; i < pList->topLevelItemCount(); ++i)
        ids.push_back(static_cast<long>(pList->topLevelItem(i)->data(0, Qt::UserRole).toLongLong()));
    return ids;
}

std::vector<int> SelectedRows(const QTreeWidget* pList)
{
    std::vector<int> rows;
    for (int i = 0; i < pList->topLevelItemCount(); ++i) {
        if (pList->topLevelItem(i)->isSelected())
            rows.push_back(i);
    }
    return rows;
}

void SelectRow(QTreeWidget* pList, int nRow)
{
    QWidget* pWindow = pList->window();
    if (!pWindow->isVisible()) {
        pWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(pWindow));
    }
    miditest::ClickRow(pList, nRow);
}

} // namespace midi::test
