#include "App/Kit/Symbols.h"

using namespace Qt::StringLiterals;

namespace zuvex {

const QHash<QString, char32_t>& symbolTable()
{
    static const QHash<QString, char32_t> table{
    {u"app.badge.checkmark"_s, 0xef76}, // verified
    {u"archivebox"_s, 0xe149}, // archive
    {u"arrow.clockwise"_s, 0xe5d5}, // refresh
    {u"arrow.down"_s, 0xe5db}, // arrow_downward
    {u"arrow.down.circle"_s, 0xf181}, // arrow_circle_down
    {u"arrow.down.right.and.arrow.up.left"_s, 0xf1cf}, // close_fullscreen
    {u"arrow.triangle.2.circlepath"_s, 0xe627}, // sync
    {u"arrow.turn.down.right"_s, 0xe5da}, // subdirectory_arrow_right
    {u"arrow.up"_s, 0xe5d8}, // arrow_upward
    {u"arrow.up.right"_s, 0xf1e1}, // north_east
    {u"arrow.up.right.square"_s, 0xe89e}, // open_in_new
    {u"arrow.uturn.backward"_s, 0xe166}, // undo
    {u"bell"_s, 0xe7f4}, // notifications
    {u"bolt"_s, 0xea0b}, // bolt
    {u"book"_s, 0xea19}, // menu_book
    {u"brain"_s, 0xea4a}, // psychology
    {u"bubble.left.and.bubble.right"_s, 0xe0bf}, // forum
    {u"chart.bar"_s, 0xe26b}, // bar_chart
    {u"checkmark"_s, 0xe5ca}, // check
    {u"checkmark.shield"_s, 0xe8e8}, // verified_user
    {u"chevron.down"_s, 0xe5cf}, // expand_more
    {u"chevron.left"_s, 0xe5cb}, // chevron_left
    {u"chevron.left.forwardslash.chevron.right"_s, 0xe86f}, // code
    {u"chevron.right"_s, 0xe5cc}, // chevron_right
    {u"clock"_s, 0xe8b5}, // schedule
    {u"creditcard"_s, 0xe870}, // credit_card
    {u"doc"_s, 0xe24d}, // insert_drive_file
    {u"doc.on.doc"_s, 0xe14d}, // content_copy
    {u"doc.richtext"_s, 0xef42}, // article
    {u"doc.text"_s, 0xe873}, // description
    {u"ellipsis"_s, 0xe5d3}, // more_horiz
    {u"exclamationmark.triangle"_s, 0xf083}, // warning_amber
    {u"exclamationmark.triangle.fill"_s, 0xe002}, // warning
    {u"eye"_s, 0xe8f4}, // visibility
    {u"eye.slash"_s, 0xe8f5}, // visibility_off
    {u"film"_s, 0xe02c}, // movie
    {u"flag"_s, 0xe153}, // flag
    {u"folder"_s, 0xe2c7}, // folder
    {u"folder.badge.plus"_s, 0xe2cc}, // create_new_folder
    {u"folder.fill"_s, 0xe2c8}, // folder_open: an open folder must not look like a closed one
    {u"gearshape"_s, 0xe8b8}, // settings
    {u"globe"_s, 0xe80b}, // public
    {u"hand.raised"_s, 0xe925}, // pan_tool
    {u"ipad"_s, 0xe331}, // tablet_mac
    {u"iphone"_s, 0xe325}, // phone_iphone
    {u"key"_s, 0xe0da}, // vpn_key
    {u"laptopcomputer"_s, 0xe31e}, // laptop
    {u"link"_s, 0xe157}, // link
    {u"list.bullet.indent"_s, 0xe23e}, // format_indent_increase
    {u"lock"_s, 0xe897}, // lock
    {u"magnifyingglass"_s, 0xe8b6}, // search
    {u"paintpalette"_s, 0xe40a}, // palette
    {u"paperclip"_s, 0xe226}, // attach_file
    {u"pencil"_s, 0xe3c9}, // edit
    {u"person.badge.plus"_s, 0xe7fe}, // person_add
    {u"person.crop.circle"_s, 0xe853}, // account_circle
    {u"photo"_s, 0xe3f4}, // image
    {u"photo.on.rectangle"_s, 0xe413}, // photo_library
    {u"plus"_s, 0xe145}, // add
    {u"point.3.connected.trianglepath.dotted"_s, 0xe97a}, // account_tree
    {u"questionmark.bubble"_s, 0xe94c}, // contact_support
    {u"rectangle.portrait.and.arrow.right"_s, 0xe9ba}, // logout
    {u"safari"_s, 0xe87a}, // explore
    {u"scroll"_s, 0xef6e}, // receipt_long
    {u"shield.lefthalf.filled"_s, 0xe9e0}, // shield
    {u"sidebar.left"_s, 0xf114}, // view_sidebar
    {u"slash.circle"_s, 0xe14b}, // block
    {u"sparkle"_s, 0xe65f}, // auto_awesome
    {u"square.and.arrow.down"_s, 0xf090}, // download
    {u"square.and.arrow.up"_s, 0xe6b8}, // ios_share
    {u"square.and.pencil"_s, 0xe745}, // edit_note
    {u"square.on.square.dashed"_s, 0xe3e0}, // filter_none
    {u"star"_s, 0xe838}, // star
    {u"stop"_s, 0xef71}, // stop_circle
    {u"stop.fill"_s, 0xe047}, // stop
    {u"tablecells"_s, 0xe265}, // table_chart
    {u"trash"_s, 0xe872}, // delete
    {u"tray"_s, 0xe156}, // inbox
    {u"tray.and.arrow.down"_s, 0xe168}, // move_to_inbox
    {u"tray.full"_s, 0xe156}, // inbox
    {u"waveform"_s, 0xe1b8}, // graphic_eq
    {u"xmark"_s, 0xe5cd}, // close
    {u"xmark.circle"_s, 0xe5c9}, // cancel
    };
    return table;
}

QString symbolGlyph(QStringView name)
{
    const auto it = symbolTable().constFind(name.toString());
    if (it == symbolTable().constEnd())
        return {};
    const char32_t code = *it;
    return QString::fromUcs4(&code, 1);
}

QFont symbolFont(double size)
{
    QFont font(u"Material Icons"_s);
    font.setPointSizeF(size * 0.75);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace zuvex
