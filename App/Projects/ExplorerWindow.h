#pragma once

#include "ZuvexCore/Live/RelayStore.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;

namespace zuvex {

class ExplorerView;


//! The explorer window of one project: the wide explorer while the store lists the project,
//! "Проект не найден" while it does not. Titled with the project's name; its frame is kept
//! under "zuvex.explorer", shared by every explorer window.
class ExplorerWindow final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString frameName = QStringLiteral("zuvex.explorer");

    //! A top-level window, 1100 × 720 unless a kept frame says otherwise; `store` is borrowed.
    ExplorerWindow(RelayStore* store, QString projectId, QWidget* parent = nullptr);
    ~ExplorerWindow() override;

    const QString& projectId() const { return m_projectId; }
    //! Null while the store does not list the project.
    ExplorerView* view() const { return m_view; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void sync();
    void keepFrame();

    QPointer<RelayStore> m_store;
    QString m_projectId;
    ExplorerView* m_view = nullptr;
    QLabel* m_missing;
};

} // namespace zuvex
