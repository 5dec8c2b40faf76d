/*
 * Turns the composer's state into decisions and Russian strings: whether a draft may go out, what
 * the field and the queue note say, and which items the model, effort and mode menus list.
 * Everything is a static function of its arguments, so nothing is remembered between calls and no
 * order of calls is needed. The model and effort menus go through one helper that marks the
 * current choice; the mode menu is built from the list of permission modes instead.
 */
#include "App/Session/ComposerText.h"

using namespace Qt::StringLiterals;

namespace zuvex {

bool ComposerText::canSend(const QString& draft, const QList<AttachmentTray::Item>& items)
{
    // Checked before the text, so one item still uploading blocks even a draft that has words in
    // it.
    if (std::any_of(items.cbegin(), items.cend(), [](const AttachmentTray::Item& i) { return i.uploading(); }))
        return false;
    if (!draft.trimmed().isEmpty())
        return true;
    // Reached only with a blank draft. An item that is neither uploading nor has a path does not
    // count, and an empty list gives false.
    return std::any_of(items.cbegin(), items.cend(), [](const AttachmentTray::Item& i) { return i.path.has_value(); });
}

QString ComposerText::placeholder(bool isRemote, bool isWorking)
{
    // Remote wins over working: a session that is both shows the read-only text.
    if (isRemote)
        return u"Задача идёт в терминале на компьютере — только чтение"_s;
    if (isWorking)
        return u"Можно дописать — уйдёт в работу"_s;
    return u"Что делаем?"_s;
}

QString ComposerText::queueNote(qsizetype count)
{
    // Zero and negative counts both give a null string.
    if (count <= 0)
        return {};
    if (count == 1)
        return u"реплика передана — агент возьмёт её в работу"_s;
    return u"передано реплик: "_s + QString::number(count);
}

QString ComposerText::message(const QString& text, const QString& note)
{
    // The blank line appears only between two non-empty parts; a single part is returned
    // unchanged, without stray newlines.
    if (note.isEmpty())
        return text;
    if (text.isEmpty())
        return note;
    return text + u"\n\n"_s + note;
}

bool ComposerText::showsSend(bool isWorking, bool canSend)
{
    // An idle agent gives true even when canSend is false, so a visible button does not mean that
    // the draft can go.
    return !isWorking || canSend;
}

QString ComposerText::modelSummary(const std::optional<ModelCatalogue>& catalogue, const RelaySession& session)
{
    if (!catalogue)
        return u"модель"_s;
    return catalogue->displayNameForModel(session.model) + u" · "_s
        + catalogue->displayNameForEffort(session.effort).toLower();
}

namespace {

QList<ComposerText::MenuItem> choices(const QList<ModelOption>& options, const std::optional<QString>& current)
{
    // A missing choice becomes an empty string, which can match only an option whose own id is
    // empty; otherwise no item is checked.
    const QString chosen = current.value_or(QString());
    QList<ComposerText::MenuItem> out;
    for (const ModelOption& option : options) {
        const bool checked = option.id == chosen;
        // The values are positional and must keep the order of MenuItem's fields: id, title,
        // symbol, checked.
        out.append({option.id, option.name, checked ? u"checkmark"_s : QString(), checked});
    }
    return out;
}

} // namespace

QList<ComposerText::MenuItem> ComposerText::modelItems(const std::optional<ModelCatalogue>& catalogue,
                                                       const RelaySession& session)
{
    return catalogue ? choices(catalogue->models, session.model) : QList<MenuItem>{};
}

QList<ComposerText::MenuItem> ComposerText::effortItems(const std::optional<ModelCatalogue>& catalogue,
                                                        const RelaySession& session)
{
    return catalogue ? choices(catalogue->efforts, session.effort) : QList<MenuItem>{};
}

QString ComposerText::modeSymbol(PermissionMode mode)
{
    // There is no default label, so a compiler with switch warnings on can point out a newly added
    // mode. A value outside the four cases falls through to the null string below.
    switch (mode) {
    case PermissionMode::dontAsk:
        return u"bolt"_s;
    case PermissionMode::default_:
        return u"hand.raised"_s;
    case PermissionMode::acceptEdits:
        return u"chevron.left.forwardslash.chevron.right"_s;
    case PermissionMode::plan:
        return u"scroll"_s;
    }
    return {};
}

QList<ComposerText::MenuItem> ComposerText::modeItems(PermissionMode current)
{
    QList<MenuItem> out;
    for (PermissionMode mode : allPermissionModes) {
        const bool checked = mode == current;
        // The id is the mode's wire form. The checkmark takes the place of the mode's own symbol:
        // with plan current, plan shows "checkmark" and not "scroll", while the others keep
        // theirs.
        out.append({json::enumToWire(mode), title(mode), checked ? u"checkmark"_s : modeSymbol(mode), checked});
    }
    return out;
}

QString ComposerText::tooLargeText(const QString& name)
{
    // Computed from the limit in bytes so that the text follows it. The integer division drops any
    // remainder: 104857600 bytes reads as 100.
    return u"Файл «"_s + name + u"» больше "_s + QString::number(AttachmentTray::uploadLimit / (1024 * 1024))
        + u" МБ — его не приложить"_s;
}

QString ComposerText::attachTip()
{
    // Ctrl+V in place of the Mac's Command-V.
    return u"Приложить файл любого вида — документ, таблицу, картинку. Снимок экрана можно вставить прямо в поле (Ctrl+V), файл — перетащить"_s;
}

QString ComposerText::modelHelpTitle()
{
    return u"Модель и глубина размышлений"_s;
}

QString ComposerText::modelHelpText()
{
    // The double asterisks are Markdown bold, so a view that shows plain text would print them
    // literally.
    return u"**Модель** — кто отвечает: Fable сильнее и дороже, Opus — рабочая лошадь, Haiku быстрая и дешёвая. **Размышления** — сколько модели позволено думать до ответа: чем глубже, тем дороже и медленнее. Для правки текста хватит низкого, для запутанной задачи берите высокое."_s;
}

QString ComposerText::modeHelpTitle()
{
    return u"Что агент делает без вопросов"_s;
}

QString ComposerText::modeHelpText()
{
    return u"**Авто** — работает сам: правит файлы и выполняет команды, ничего не спрашивая. Ставьте, когда уходите. **Спрашивать** — просит разрешение на каждое действие, удобно, когда сидите рядом. **Только план** — ничего не меняет, лишь изучает и предлагает."_s;
}

} // namespace zuvex
