/*
 * Serves the demo's cloud folders, search, downloads, custom sections, access and payments from
 * data held in memory. Cloud paths from callers go through normalizedCloudPath first and are then
 * matched exactly against stored keys and entry paths, so the stored data has to use that same
 * form. Lookups copy what they need out of locked and report a missing item afterwards through
 * fail, which must not return, because the code after it uses the found value.
 */
#include "ZuvexCore/V2/Demo/DemoText.h"
#include "ZuvexCore/V2/Demo/MockV2.h"

using namespace Qt::StringLiterals;

namespace zuvex {

using namespace V2; // the models this file builds on

namespace {

using demo::fail;

} // namespace

// Drops empty, "." and ".." pieces without climbing to a parent: "a//./b/../c/" becomes "/a/b/c",
// and an empty path becomes "/".
QString MockV2::normalizedCloudPath(const QString& path)
{
    QStringList kept;
    for (const QString& piece : path.split(u'/', Qt::SkipEmptyParts))
        if (piece != u"."_s && piece != u".."_s)
            kept.append(piece);
    return u"/"_s + kept.join(u'/');
}

bool MockV2::isCloudFolder(const QString& folder, const QString& under)
{
    // The added slash keeps "/work" from matching "/workshop". The root needs its own test, since
    // adding a slash to it would give "//", which no normalized path starts with.
    return under == u"/"_s || folder == under || folder.startsWith(under + u'/');
}

CloudFolderResponse MockV2::cloudFolder(const QString& path) const
{
    const QString at = normalizedCloudPath(path);
    const auto entries = locked([&](const MockV2Data& d) -> std::optional<QList<CloudEntry>> {
        const auto it = d.personal.cloud.constFind(at);
        return it == d.personal.cloud.cend() ? std::nullopt : std::optional(*it);
    });
    if (!entries)
        fail(u"not_found"_s, u"папка не найден"_s);
    const auto& files = m_fixtures.capabilities.modules.files;
    return CloudFolderResponse{files.host.value_or(u"облако"_s), at, *entries, files.usedBytes, files.totalBytes};
}

CloudSearchResponse MockV2::searchCloud(const QString& query, const QString& path) const
{
    const QString wanted = demo::lowerCased(demo::spaceTrimmed(query));
    // Without this check a blank query would match each entry, as an empty string is contained in
    // any name.
    if (wanted.isEmpty())
        fail(u"q_required"_s, u"что искать"_s);
    const QString under = normalizedCloudPath(path);
    QList<CloudEntry> found = locked([&](const MockV2Data& d) {
        QList<CloudEntry> kept;
        for (auto it = d.personal.cloud.cbegin(); it != d.personal.cloud.cend(); ++it)
            if (isCloudFolder(it.key(), under))
                for (const CloudEntry& e : it.value())
                    if (demo::lowerCased(e.name).contains(wanted))
                        kept.append(e);
        return kept;
    });
    // Compares whole code points in composed form, so two encodings of one accented letter sort
    // alike and characters above U+FFFF come last, which plain UTF-16 order does not give. Equal
    // paths keep the order they were collected in.
    std::stable_sort(found.begin(), found.end(), [](const CloudEntry& a, const CloudEntry& b) {
        return a.path.normalized(QString::NormalizationForm_C).toUcs4()
            < b.path.normalized(QString::NormalizationForm_C).toUcs4();
    });
    return CloudSearchResponse{query, under, found};
}

QByteArray MockV2::downloadCloudFile(const QString& path) const
{
    const QString at = normalizedCloudPath(path);
    const auto name = locked([&](const MockV2Data& d) -> std::optional<QString> {
        for (const QList<CloudEntry>& entries : d.personal.cloud)
            for (const CloudEntry& e : entries)
                if (e.path == at && e.kind == CloudEntry::Kind::file)
                    return e.name;
        return std::nullopt;
    });
    if (!name)
        fail(u"not_found"_s, u"файл не найден"_s);
    return (u"Подставной файл «"_s + *name + u"»"_s).toUtf8();
}

CustomSectionListResponse MockV2::customSections() const
{
    // The list comes from the fixtures while customSection searches the stored data, so an id must
    // be in both to be listed and opened.
    return CustomSectionListResponse{m_fixtures.capabilities.modules.customSections.sections};
}

CustomSectionData MockV2::customSection(const QString& id) const
{
    const auto section = locked([&](const MockV2Data& d) -> std::optional<CustomSectionData> {
        for (const CustomSectionData& s : d.personal.sections)
            if (s.id == id)
                return s;
        return std::nullopt;
    });
    if (!section)
        fail(u"not_found"_s, u"раздел не найден"_s);
    return *section;
}

AccessResponse MockV2::access(const std::optional<QString>& projectId) const
{
    const AccessResponse page = locked([](const MockV2Data& d) { return d.personal.access; });
    if (!projectId)
        return page;
    // Starts empty, so a filtered answer carries only the project id and the three lists below.
    AccessResponse filtered;
    filtered.projectId = projectId;
    for (const AccessFile& f : page.files)
        if (f.projectId == projectId)
            filtered.files.append(f);
    for (const AccessEntry& e : page.entries)
        if (e.projectId == projectId)
            filtered.entries.append(e);
    for (const PaymentItem& p : page.payments)
        if (p.projectId == projectId)
            filtered.payments.append(p);
    return filtered;
}

PaymentsResponse MockV2::payments() const
{
    return locked([](const MockV2Data& d) { return d.personal.payments; });
}

} // namespace zuvex
