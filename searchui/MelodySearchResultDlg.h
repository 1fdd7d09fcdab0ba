#pragma once
// "Melody Search Results Database": the catalogue tunes whose files hold the
// melody, with their titles and file names, sortable by either column, and the
// full path of a row on request.

#include <string>
#include <vector>

#include "DialogBase.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// Compares the tunes id1 and id2 by the key of column nColumn (0: title, 1: file
// name after the last separator), case-insensitively, reading both rows from the
// Tune table. Negative when id1 sorts first, 0 when equal or for any other
// column. A TuneID that names no row has an empty key; a table that cannot be
// opened is reported and gives 0.
int CompareResults(long id1, long id2, long nColumn);

class CMelodySearchResultDlg : public CDialogBase {
    Q_OBJECT
public:
    CMelodySearchResultDlg(std::vector<long> TuneIDs, std::string strMelodyText, QWidget* pParent = nullptr);

    QTreeWidget* m_List;
    std::vector<long> m_TuneIDs;
    std::string m_strMelodyText;

    // Runs before the dialog first shows: the label, the columns and the rows.
    // Returns false when there was nothing to list.
    bool OnInitDialog() override;

    // The File Path button: the full path of the first selected row.
    void OnFilePath();

    // A click on a column header: sorts the rows ascending by that column.
    void OnColumnClick(int nColumn);

    // The part of a path after its last separator; the whole text when there
    // is none, empty when the path ends with one.
    static std::string StripPath(const std::string& strPath);

private:
    QLabel* m_pMelodyLabel;
    QPushButton* m_pFilePath;
    QPushButton* m_pCancel;
};
