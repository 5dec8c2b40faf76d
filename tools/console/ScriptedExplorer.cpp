/*
 * Serves the explorer and Git routes of a test console from project data built in memory.
 * install() builds the projects and the commit history once, then registers route lambdas that
 * share them and only read them. Each request goes through forProject, which picks the project by
 * the id in the URL and passes it to the route's own lambda. The tree and file routes scan the
 * project's flat node list and compare paths as strings, so no disk is touched. commitHash() and
 * fileText() give callers the same hashes and texts that the routes serve.
 */
#include "tools/console/ScriptedExplorer.h"

#include "tools/console/RecordedRequest.h"
#include "tools/console/Response.h"
#include "tools/console/ScriptedChat.h"
#include "tools/console/TestConsole.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QList>

#include <memory>

namespace zuvex::console {

namespace {

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// One entry of a project's listing. The lists below fill it by position (rel, dir, heavy,
// binarySize), so a binary file has to spell out both flags before its size, and a field added in
// the middle would shift those lists.
struct Node
{
    // Path from the project root with '/' between segments and none at either end. Requests have
    // to match it exactly, so "src/" does not find "src".
    QString rel;
    bool dir = false;
    bool heavy = false;
    // Values from 0 up mark the file as binary and are reported as its size; -1 sends the routes
    // to Project::texts instead.
    qint64 binarySize = -1; //!< not text when set
};

struct Project
{
    QList<Node> nodes; // every entry, each folder's children in the console's order
    // Keyed by Node::rel. A text file listed in nodes without an entry here would be served with
    // size 0 and an empty text.
    QHash<QString, QString> texts;
    bool isGit = false;
};

// Gives "src/app" for "src/app/LoginForm.tsx" and a null string for "README.md". A null QString
// compares equal to an empty one, which is how the tree route finds the root's entries for an
// empty path.
QString parentOf(const QString& rel)
{
    const qsizetype slash = rel.lastIndexOf(u'/');
    return slash < 0 ? QString() : rel.left(slash);
}

// Matches the new side of firstDiff(): the password is taken without trimming. Change the two
// together, or the newest commit no longer leads to the file the explorer shows.
QString loginSource()
{
    return s("import { api } from './api';\n"
             "\n"
             "export async function submitLogin(form: LoginForm): Promise<Session> {\n"
             "  const login = form.login.trim();\n"
             "  const password = form.password;\n"
             "  if (!login || !password) {\n"
             "    throw new FormError('Заполните логин и пароль');\n"
             "  }\n"
             "  return api.post('/session', { login, password });\n"
             "}\n");
}

QString readme()
{
    return s("# Зувекс — веб-кабинет\n"
             "\n"
             "Форма входа, личный кабинет и **отчёты** для владельцев консоли.\n"
             "\n"
             "## Как запустить\n"
             "\n"
             "1. Установите зависимости: `npm install`.\n"
             "2. Запустите сервер разработки:\n"
             "\n"
             "```sh\n"
             "npm run dev -- --port 5173\n"
             "```\n"
             "\n"
             "3. Откройте [кабинет](https://example.org/cabinet) в браузере; вопросы — на [почту](mailto:team@example.org).\n"
             "\n"
             "> Пароль с пробелом в конце теперь сохраняется как есть.\n"
             "\n"
             "| Команда | Что делает |\n"
             "|---|---|\n"
             "| `npm test` | гоняет тесты vitest |\n"
             "| `npm run build` | собирает кабинет |\n"
             "\n"
             "![схема](https://example.org/schema.png)\n"
             "\n"
             "- [x] форма входа\n"
             "- [ ] восстановление пароля\n");
}

// The filler loop measures UTF-8 bytes because the routes report sizes that way, and a Cyrillic
// letter takes two of them. It stops less than one note line past 14500 bytes, about 14.2 times
// 1024.
QString plan()
{
    QString text = s("# План на декабрь\n\n");
    const char* const items[] = {"Перенести форму входа на новый API",   "Добавить второй фактор в кабинет",
                                 "Починить сохранение пароля с пробелом", "Разобрать отчёты по неделям",
                                 "Обновить зависимости и vitest",         "Написать инструкцию для владельцев"};
    int n = 0;
    for (const char* item : items) {
        text += QString::number(++n) + s(". ") + s(item) + s("\n");
        text += s("   Подробности: что сделать, кто проверяет и к какому сроку. ").repeated(6) + s("\n\n");
    }
    // Long enough to read as "14 КБ" in the header.
    while (text.toUtf8().size() < 14500)
        text += s("Заметка на полях: проверить на телефоне и в старом браузере.\n");
    return text;
}

// Grows to at least 300 * 1024 = 307200 characters, more than fileTextLimit (262144), so that the
// file route has something to cut. Minutes and seconds come from the line number: request 3725 is
// stamped 10:02:05. The hour is fixed, so from request 3600 the stamps start again at 10:00:00.
QString serverLog()
{
    QString text;
    for (int i = 0; text.size() < 300 * 1024; ++i)
        text += QStringLiteral("2026-12-19T10:%1:%2Z INFO request %3 GET /api/projects 200 4ms\n")
                    .arg((i / 60) % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                    .arg(i);
    return text;
}

// nodes and texts have to agree: each file here without a binary size has its text under the same
// path. "docs/archive" has no children and so lists as an empty folder, which is a different
// answer from an unknown one.
Project zuvexProject()
{
    Project p;
    p.isGit = true;
    // Folders and files mixed: the console's own order, which the client keeps.
    p.nodes = {
        {s("src"), true},
        {s("README.md")},
        {s("docs"), true},
        {s("package.json")},
        {s("node_modules"), true, true},
        {s("public"), true},
        {s("scripts"), true},
        {s("server.log")},
        {s("src/app"), true},
        {s("src/login.ts")},
        {s("src/login.test.ts")},
        {s("src/api.ts")},
        {s("src/app/LoginForm.tsx")},
        {s("src/app/LoginForm.css")},
        {s("docs/plan.md")},
        {s("docs/archive"), true},
        {s("node_modules/vitest"), true, true},
        {s("node_modules/react"), true, true},
        {s("public/logo.png"), false, false, 48213},
        {s("public/favicon.ico"), false, false, 1150},
        {s("scripts/build.bat")},
    };
    p.texts = {
        {s("README.md"), readme()},
        {s("package.json"), s("{\n  \"name\": \"zuvex-web\",\n  \"version\": \"2.4.0\",\n  \"scripts\": {\n"
                              "    \"dev\": \"vite\",\n    \"test\": \"vitest run\"\n  }\n}\n")},
        {s("server.log"), serverLog()},
        {s("src/login.ts"), loginSource()},
        {s("src/login.test.ts"), s("import { submitLogin } from './login';\n\n"
                                   "it('сохраняет пароль с пробелом в конце', async () => {\n"
                                   "  expect(await submitLogin(form('ника', 'secret '))).toBeTruthy();\n});\n")},
        {s("src/api.ts"), s("export const api = createClient({ base: '/api' });\n")},
        {s("src/app/LoginForm.tsx"), s("export function LoginForm() {\n  return <form className=\"login\" />;\n}\n")},
        {s("src/app/LoginForm.css"), s(".login {\n  display: grid;\n  gap: 12px;\n}\n")},
        {s("docs/plan.md"), plan()},
        {s("scripts/build.bat"), s("@echo off\r\nrem Сборка кабинета под Windows\r\nnpm ci\r\n"
                                   "npm run build\r\nif errorlevel 1 exit /b 1\r\n")},
    };
    return p;
}

// isGit stays false, so this project exercises the answers for a plain folder: no branch or
// changes, an empty log, an empty diff and no commits to open.
Project notesProject()
{
    Project p;
    p.nodes = {{s("ideas.md")}, {s("todo.txt")}};
    p.texts = {{s("ideas.md"), s("# Идеи\n\n- кабинет для семьи\n- отчёт за неделю в телеграм\n")},
               {s("todo.txt"), s("купить домен\nпродлить сертификат\n")}};
    return p;
}

// The two JSON forms of one commit: summary goes into the log list, detail answers a request for a
// single commit. Only the summary has the short hash and the line counts; only the detail has the
// diff and the body.
struct CommitData
{
    QJsonObject summary;
    QJsonObject detail;
};

// Odd commits touch src/login.ts, even ones docs/plan.md. For index 2 the hunk header reads "@@
// -3,3 +3,4 @@": two context lines plus one removed make three old lines, and the same context
// plus two added make four new ones. Adding or dropping a line means changing those counts too.
QString shortDiff(int index)
{
    const QString file = index % 2 ? s("src/login.ts") : s("docs/plan.md");
    return s("diff --git a/") + file + s(" b/") + file + s("\nindex 3f2a1c0..9b8d7e1 100644\n--- a/") + file +
           s("\n+++ b/") + file + s("\n@@ -") + QString::number(index + 1) + s(",3 +") + QString::number(index + 1) +
           s(",4 @@\n строка до правки\n-старая строка ") + QString::number(index) + s("\n+новая строка ") +
           QString::number(index) + s("\n+ещё одна строка\n строка после правки\n");
}

// Covers two files in one diff. In the second, the changed lines themselves start with "---" and
// "+++", just like file headers, so a viewer has to track whether it is inside a hunk. The closing
// backslash line is Git's marker, not file content.
QString firstDiff()
{
    return s("diff --git a/src/login.ts b/src/login.ts\n"
             "index 3f2a1c0..9b8d7e1 100644\n"
             "--- a/src/login.ts\n"
             "+++ b/src/login.ts\n"
             "@@ -2,8 +2,8 @@ import { api } from './api';\n"
             " \n"
             " export async function submitLogin(form: LoginForm): Promise<Session> {\n"
             "   const login = form.login.trim();\n"
             "-  const password = form.password.trim();\n"
             "+  const password = form.password;\n"
             "   if (!login || !password) {\n"
             "     throw new FormError('Заполните логин и пароль');\n"
             "   }\n"
             "diff --git a/db/schema.sql b/db/schema.sql\n"
             "--- a/db/schema.sql\n"
             "+++ b/db/schema.sql\n"
             "@@ -10,3 +10,3 @@\n"
             "--- пароль хранится обрезанным\n"
             "+++ пароль хранится как введён\n"
             " ALTER TABLE users ADD COLUMN password_set_at timestamptz;\n"
             "\\ No newline at end of file\n");
}

// Each line ends in CRLF, headers included, to match the line ends of scripts/build.bat in the
// project. A viewer that splits on '\n' alone is left with a '\r' at the end of each line.
QString crlfDiff()
{
    return s("diff --git a/scripts/build.bat b/scripts/build.bat\r\n"
             "--- a/scripts/build.bat\r\n"
             "+++ b/scripts/build.bat\r\n"
             "@@ -1,4 +1,5 @@\r\n"
             " @echo off\r\n"
             "-npm install\r\n"
             "+rem Сборка кабинета под Windows\r\n"
             "+npm ci\r\n"
             " npm run build\r\n");
}

// Builds the commits newest first, the order in which the log route sends them. Everything is
// derived from the index, so each run gives the same history.
QList<CommitData> history()
{
    const char* const subjects[] = {"Пароль с пробелом в конце больше не обрезается",
                                    "Сборка под Windows: npm ci вместо npm install",
                                    "Форма входа: подсказка под полем пароля",
                                    "Отчёты: неделя начинается с понедельника",
                                    "Обновлён vitest до 2.1",
                                    "Кабинет: второй фактор по коду из телеграма",
                                    "Исправлена вёрстка карточек на узком экране"};
    const char* const authors[] = {"Ника Орлова", "Агент", "Илья Смирнов"};
    QList<CommitData> out;
    for (int i = 0; i < ScriptedExplorer::commitCount; ++i) {
        const QString hash = ScriptedExplorer::commitHash(i);
        // Milliseconds, five hours (18,000,000 ms) further back per commit, so the times fall
        // steadily down the list. The product is computed as a double, the type JSON numbers take
        // here.
        const double when = ScriptedChat::startTs - double(i) * 5 * 3600 * 1000;
        // The divisors 3 here and 7 for the subjects equal the array lengths; change them along
        // with the arrays, or the index runs past the end or skips entries.
        const QString author = s(authors[i % 3]);
        const QString diff = i == 0 ? firstDiff() : i == 1 ? crlfDiff() : shortDiff(i);
        QJsonObject summary{{s("hash"), hash}, {s("short"), hash.left(7)}, {s("author"), author}, {s("when"), when}};
        QJsonObject detail{{s("hash"), hash}, {s("author"), author}, {s("when"), when}, {s("diff"), diff}};
        // One commit has no subject at all.
        if (i != 7) {
            // From the eighth commit on the subjects repeat, and the index in brackets keeps them
            // distinct: commit 8 takes the second subject with " (8)" after it. Commit 7 gets no
            // "subject" key in either form, rather than an empty one.
            const QString subject = s(subjects[i % 7]) + (i >= 7 ? s(" (") + QString::number(i) + s(")") : QString());
            summary.insert(s("subject"), subject);
            detail.insert(s("subject"), subject);
        }
        if (i == 0)
            detail.insert(s("body"), s("Пароль сравнивается и сохраняется как введён; логин по-прежнему без пробелов.\n\n"
                                       "Тест: сохраняет пароль с пробелом в конце."));
        int added = 0;
        int removed = 0;
        for (QStringView line : QStringView(diff).split(u'\n')) {
            // File headers begin with the same signs as changed lines and must not be counted. For
            // shortDiff() this leaves two added lines and one removed.
            if (line.startsWith(u"+++") || line.startsWith(u"---"))
                continue;
            // startsWith() gives a bool, which adds 1 for a match and 0 otherwise; context lines
            // and hunk headers add nothing.
            added += line.startsWith(u'+');
            removed += line.startsWith(u'-');
        }
        summary.insert(s("added"), added);
        summary.insert(s("removed"), removed);
        out.append({summary, detail});
    }
    return out;
}

QString workDiff()
{
    return s("diff --git a/src/app/LoginForm.tsx b/src/app/LoginForm.tsx\n"
             "index 1b2c3d4..5e6f7a8 100644\n"
             "--- a/src/app/LoginForm.tsx\n"
             "+++ b/src/app/LoginForm.tsx\n"
             "@@ -1,3 +1,6 @@\n"
             " export function LoginForm() {\n"
             "-  return <form className=\"login\" />;\n"
             "+  return (\n"
             "+    <form className=\"login\">\n"
             "+      <p className=\"hint\">Пробелы в пароле сохраняются.</p>\n"
             "+    </form>\n"
             "+  );\n"
             " }\n"
             "diff --git a/docs/plan.md b/docs/plan.md\n"
             "--- a/docs/plan.md\n"
             "+++ b/docs/plan.md\n"
             "@@ -1,2 +1,2 @@\n"
             "-# План на декабрь\n"
             "+# План на декабрь и январь\n"
             " \n");
}

// Tells a path to refuse from one that is merely unknown, so the routes call it before searching
// the nodes. A segment has to be exactly "..": "docs/../src" is refused, while "docs/..plan" goes
// on to the search.
bool leavesProject(const QString& rel)
{
    if (rel.startsWith(u'/') || rel.startsWith(u'\\'))
        return true;
    for (QStringView segment : QStringView(rel).split(u'/'))
        if (segment == u"..")
            return true;
    return false;
}

// The JSON of one tree entry. Files carry a size in bytes, taken from the node for binaries and
// from the UTF-8 form of the text otherwise; folders have no "size" key, and "heavy" appears only
// when it is true.
QJsonObject entryJson(const Project& project, const Node& node)
{
    QJsonObject e{{s("name"), node.rel.section(u'/', -1)}, {s("rel"), node.rel}, {s("dir"), node.dir}};
    if (!node.dir)
        e.insert(s("size"), node.binarySize >= 0 ? node.binarySize
                                                 : qint64(project.texts.value(node.rel).toUtf8().size()));
    if (node.heavy)
        e.insert(s("heavy"), true);
    return e;
}

} // namespace

// SHA-1 of the text "commit <index>" as 40 hex digits. Being computed from the index alone, it
// lets a caller name a commit's hash without asking the console.
QString ScriptedExplorer::commitHash(int index)
{
    return QString::fromLatin1(
        QCryptographicHash::hash("commit " + QByteArray::number(index), QCryptographicHash::Sha1).toHex());
}

// Builds the whole project anew on each call, the long log included, so keep the result rather
// than calling this in a loop. The text is not cut at fileTextLimit, unlike the one the file route
// sends.
QString ScriptedExplorer::fileText(const QString& rel)
{
    return zuvexProject().texts.value(rel);
}

void ScriptedExplorer::install(TestConsole& console, std::function<bool(const QString& projectId)> known)
{
    // Held by shared pointers because the route lambdas outlive this call: their copies refer to
    // one set of projects and one history instead of duplicating them.
    auto projects = std::make_shared<QHash<QString, Project>>();
    projects->insert(ScriptedChat::projectId, zuvexProject());
    projects->insert(s("notes"), notesProject());
    auto commits = std::make_shared<QList<CommitData>>(history());

    using Lookup = std::function<Response(const Project&, const RecordedRequest&)>;
    // The project's answer, or the console's refusal of an unknown project.
    auto forProject = [projects, known](Lookup answer) {
        // Wraps a route's lambda into a handler that finds the project first, so the lambda can
        // count on having one. Scripted projects win over `known`, even if it names the same id.
        return [projects, known, answer](const RecordedRequest& request) {
            const QString id = request.capture(s("id"));
            const auto it = projects->constFind(id);
            if (it != projects->cend())
                return answer(*it, request);
            // Asked on each request, so a project made after install() is found as well. The test
            // for an empty function comes first because calling an empty std::function throws.
            if (known && known(id))
                return answer(Project{}, request);
            return Response::error(404, s("not_found"));
        };
    };

    console.route("GET", s("/api/projects/{id}/tree"), forProject([](const Project& p, const RecordedRequest& r) {
                      const QString path = r.queryValue("path");
                      if (leavesProject(path))
                          return Response::error(400, s("bad_path"));
                      // The root has no node of its own, so an empty path counts as a folder from
                      // the start. Other paths need a matching folder node, which tells an empty
                      // folder (an empty list) from a missing one or a file (404).
                      bool folder = path.isEmpty();
                      QJsonArray entries;
                      for (const Node& node : p.nodes) {
                          folder = folder || (node.rel == path && node.dir);
                          if (parentOf(node.rel) == path)
                              entries.append(entryJson(p, node));
                      }
                      if (!folder)
                          return Response::error(404, s("not_found"));
                      return Response::json(QJsonObject{{s("entries"), entries}});
                  }));

    console.route("GET", s("/api/projects/{id}/file"), forProject([](const Project& p, const RecordedRequest& r) {
                      const QString path = r.queryValue("path");
                      // An empty path is the root for the tree route, but names no file here.
                      if (path.isEmpty() || leavesProject(path))
                          return Response::error(400, s("bad_path"));
                      for (const Node& node : p.nodes) {
                          if (node.rel != path || node.dir)
                              continue;
                          QJsonObject view{{s("rel"), node.rel},
                                           {s("file"), s("/srv/zuvex/") + node.rel},
                                           {s("updatedAt"), ScriptedChat::startTs}};
                          // Binary files are answered before the text lookup, with neither "text"
                          // nor "truncated" in the view.
                          if (node.binarySize >= 0) {
                              view.insert(s("size"), node.binarySize);
                              view.insert(s("binary"), true);
                              return Response::json(view);
                          }
                          const QString text = p.texts.value(node.rel);
                          // The size is that of the whole text in UTF-8 bytes, while the limit
                          // counts QString characters. For server.log the view reports the full
                          // size, sets "truncated" and carries the first 262144 characters.
                          view.insert(s("size"), qint64(text.toUtf8().size()));
                          view.insert(s("binary"), false);
                          view.insert(s("truncated"), text.size() > fileTextLimit);
                          view.insert(s("text"), text.left(fileTextLimit));
                          return Response::json(view);
                      }
                      return Response::error(404, s("not_found"));
                  }));

    console.route("GET", s("/api/projects/{id}/git"), forProject([](const Project& p, const RecordedRequest&) {
                      if (!p.isGit)
                          return Response::json(QJsonObject{{s("isGit"), false}});
                      const QJsonArray changes{QJsonObject{{s("path"), s("src/app/LoginForm.tsx")}, {s("status"), s("M")}},
                                               QJsonObject{{s("path"), s("docs/plan.md")}, {s("status"), s("M")}},
                                               QJsonObject{{s("path"), s("notes.txt")}, {s("status"), s("??")}}};
                      return Response::json(QJsonObject{{s("isGit"), true},
                                                        {s("branch"), s("main")},
                                                        {s("changes"), changes},
                                                        {s("ahead"), 2},
                                                        {s("behind"), 1},
                                                        {s("github"), s("https://github.com/zuvex-dev/zuvex-web")}});
                  }));

    console.route("GET", s("/api/projects/{id}/git/log"),
                  forProject([commits](const Project& p, const RecordedRequest& r) {
                      bool ok = false;
                      const qint64 limit = r.queryValue("limit").toLongLong(&ok);
                      // A missing or non-numeric limit leaves ok false; 0 and negative numbers are
                      // refused too. The check comes before isGit, so a plain folder also answers
                      // 400 to a bad limit and an empty list to a good one. A limit of 500 gives
                      // all 120 commits.
                      if (!ok || limit < 1)
                          return Response::error(400, s("bad_limit"));
                      QJsonArray list;
                      if (p.isGit)
                          for (qsizetype i = 0; i < commits->size() && i < limit; ++i)
                              list.append(commits->at(i).summary);
                      return Response::json(QJsonObject{{s("commits"), list}});
                  }));

    console.route("GET", s("/api/projects/{id}/git/commit"),
                  forProject([commits](const Project& p, const RecordedRequest& r) {
                      // The hash has to be the full one; the seven-digit short form from the log
                      // finds nothing. A project that is not a repository skips the search and
                      // ends in the same 404.
                      const QString hash = r.queryValue("hash");
                      if (p.isGit)
                          for (const CommitData& c : std::as_const(*commits))
                              if (c.detail.value(s("hash")).toString() == hash)
                                  return Response::json(c.detail);
                      return Response::error(404, s("not_found"));
                  }));

    // A project that is not a repository gets an empty diff rather than an error.
    console.route("GET", s("/api/projects/{id}/git/diff"), forProject([](const Project& p, const RecordedRequest&) {
                      return Response::json(QJsonObject{{s("diff"), p.isGit ? workDiff() : QString()}});
                  }));
}

} // namespace zuvex::console
