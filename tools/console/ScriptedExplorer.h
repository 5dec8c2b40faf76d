#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

namespace zuvex::console {

class TestConsole;

//! The explorer's side of the scripted projects: a directory tree, files (text, Markdown, a
//! Windows script with CRLF line ends, an image that is not text, a log the console sends only
//! the beginning of), the Git state, a history longer than one page and the uncommitted diff.
class ScriptedExplorer
{
public:
    //! Commits in the history of the scripted repository, newest first.
    static constexpr int commitCount = 120;
    //! The console sends at most this many characters of a file and marks the rest as cut.
    static constexpr qsizetype fileTextLimit = 256 * 1024;

    //! The full hash of commit `index` (0 is the newest).
    static QString commitHash(int index);
    //! The text of a scripted file, whole; null for a path that is not a text file.
    static QString fileText(const QString& rel);

    //! Adds, for the projects of ScriptedChat ("zuvex" a repository, "notes" a plain folder):
    //! GET /api/projects/{id}/tree?path=, /file?path=, /git, /git/log?limit=N, /git/commit?hash=,
    //! /git/diff. An unknown project, folder, file or commit answers 404 "not_found"; a path that
    //! leaves the project (absolute, or with a ".." segment) answers 400 "bad_path"; a missing or
    //! unreadable limit answers 400 "bad_limit". A project that `known` names besides these
    //! (one made while the console runs) is an empty folder that is not a repository.
    static void install(TestConsole& console, std::function<bool(const QString& projectId)> known = {});
};

} // namespace zuvex::console
