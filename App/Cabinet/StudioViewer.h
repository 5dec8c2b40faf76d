#pragma once

#include "App/State/StudioPictures.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>

namespace zuvex {

class KitLabel;
class RelayStore;
class SymbolButton;
class ViewerPicture;
class ZuvexButton;

//! One shot of a series large, in a window-modal sheet: its file name and position, the previous
//! and next shots by the arrows or the arrow keys, "Сохранить" to a file and "Готово" (or Esc).
//! The shot shown and its two neighbours are fetched ahead, one request at a time, and kept while
//! the sheet is open; the shown one is decoded off the GUI thread at the size it is drawn.
class StudioViewer final : public QDialog
{
    Q_OBJECT

public:
    StudioViewer(RelayStore* store, QStringList shots, int index, QWidget* parent = nullptr);
    ~StudioViewer() override;

    int index() const { return m_index; }
    QString currentPath() const { return m_shots.value(m_index); }
    bool cached(const QString& path) const { return m_cache.contains(path); }
    //! Whether the shown shot is on screen as a picture, or, its bytes being no picture Qt
    //! reads, as its file name.
    bool pictureShown() const;
    bool undecodable() const;
    //! The text of a failed save, empty when none.
    QString saveFailure() const;

    void step(int delta);
    //! Writes the shown shot's bytes to `file` through a temporary file; false, and the failure on
    //! screen, when that fails.
    bool saveTo(const QString& file);

private:
    //! Asks for the next shot of the run around the shown one, unless one is on its way.
    void preload();
    //! A request ended, with its picture or without.
    void fetched(const QString& path);
    void showCurrent();
    //! Decodes, at the size the picture area draws, the shots fetched among the shown one and its
    //! neighbours, so that a step shows its picture at once.
    void decodeAround();
    void askSave();
    bool write(const QString& path, const QString& file);

    StudioPictures* m_pictures;
    QStringList m_shots;
    int m_index;
    QHash<QString, QByteArray> m_cache;
    //! The run each request on its way was asked in, and the last run that asked for each shot.
    QHash<QString, qint64> m_fetching;
    QHash<QString, qint64> m_tried;
    QHash<QString, QImage> m_decoded;
    QSet<QString> m_decoding;
    QSet<QString> m_undecodable;
    qint64 m_run = 0;
    //! Counts the sizes decoded at; a decode for an older size is dropped.
    qint64 m_generation = 0;

    KitLabel* m_name;
    KitLabel* m_position;
    ZuvexButton* m_save;
    ZuvexButton* m_done;
    KitLabel* m_saveFailure;
    ViewerPicture* m_picture;
    SymbolButton* m_previous;
    SymbolButton* m_next;
    QTimer m_resized;
};

} // namespace zuvex
