#pragma once
// "Melody Search Results Directory": the full paths of the matching MIDI files,
// kept in ascending order of their text.

#include <string>
#include <vector>

#include "DialogBase.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class CMelodySearchResultDirDlg : public CDialogBase {
    Q_OBJECT
public:
    CMelodySearchResultDirDlg(std::vector<std::string> FoundFiles, std::string strMelodyText,
                              QWidget* pParent = nullptr);

    std::vector<std::string> m_FoundFiles;
    QTreeWidget* m_List;
    std::string m_strMelodyText;

    // Runs before the dialog first shows: the label, the column and the rows.
    // Returns false when there was nothing to list.
    bool OnInitDialog() override;

private:
    QLabel* m_pMelodyLabel;
    QPushButton* m_pCancel;
};
