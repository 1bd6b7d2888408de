#pragma once

#include "features/download_list/presentation/download_desktop_links.h"

#include <QStringList>

namespace korvel::test {

// A clipboard and browser that keep what they were given and always succeed.
struct RecordedLinks final : DownloadDesktopLinks {
    QStringList copied;
    QStringList browsed;
    QStringList recovered;

    bool copyText(const QString& text) override
    {
        copied << text;
        return true;
    }
    QCoro::Task<bool> openInBrowser(QString url) override
    {
        browsed << url;
        co_return true;
    }
    bool recoverInBrowser(qint64, const QString& url) override
    {
        recovered << url;
        return true;
    }
};

} // namespace korvel::test
