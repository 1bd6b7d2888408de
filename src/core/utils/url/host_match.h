#pragma once

#include <QString>
#include <initializer_list>

namespace korvel {

// The host is the domain or one of its subdomains ("a.b.example.com" matches
// "example.com"; "badexample.com" does not).
inline bool hostMatchesDomain(const QString& host, QLatin1StringView domain)
{
    if (host == domain)
        return true;
    return host.size() > domain.size() && host.endsWith(domain)
           && host.at(host.size() - domain.size() - 1) == QLatin1Char('.');
}

template <class Domains>
bool hostMatchesAnyOf(const QString& host, const Domains& domains)
{
    for (const auto domain : domains) {
        if (hostMatchesDomain(host, domain))
            return true;
    }
    return false;
}

inline bool hostMatchesAnyDomain(const QString& host, std::initializer_list<QLatin1StringView> domains)
{
    return hostMatchesAnyOf(host, domains);
}

} // namespace korvel
