/*
 * Decides whether a host belongs to a listed media site or to a subdomain of one. The list is kept
 * as one block of text, which is split into a hash set on the first lookup and then shared by
 * later ones. A lookup tests the host itself and then each shorter name left after dropping a
 * leading label, until one is in the set or no label remains. Comparison is exact, so both the
 * list and the host passed in have to be in lower case.
 */
#include "core/utils/url/validators.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace korvel {

namespace {

// Base domains of the sites whose media the extractors handle, grouped by
// kind. A subdomain of any of them counts too.
const char* const kKnownMediaDomains = R"(
youtube.com youtu.be youtube-nocookie.com tiktok.com douyin.com instagram.com threads.net threads.com
facebook.com fb.com fb.watch twitter.com x.com twimg.com reddit.com redd.it vimeo.com vimeocdn.com twitch.tv
twitcasting.tv kick.com linkedin.com snapchat.com pinterest.com pin.it dailymotion.com dai.ly rumble.com
bitchute.com odysee.com streamable.com loom.com bilibili.com bilibili.tv b23.tv nicovideo.jp nico.ms
niconico.jp vk.com ok.ru rutube.ru platformacraft.ru iqiyi.com youku.com tudou.com mgtv.com sohu.com weibo.com
weibo.cn xiaohongshu.com acfun.cn huya.com douyu.com kuaishou.com
soundcloud.com bandcamp.com mixcloud.com audiomack.com audioboom.com audiodraft.com audius.co
epidemicsound.com freesound.org hearthis.at last.fm mixlr.com musicdex.org palcomp3.com.br player.fm
podbay.fm podchaser.com podomatic.com qingting.fm qtfm.cn kuwo.cn radiko.jp radiocomercial.pt radiojavan.com
radiokapital.pl radioradicale.it radiozet.pl samplefocus.com soundgasm.net vocaroo.com voca.ro whyp.it
ximalaya.com
imgur.com flickr.com deviantart.com pixiv.net pximg.net fanbox.cc artstation.com behance.net imgbb.com ibb.co
imgbox.com photobucket.com fuskator.com redgifs.com scrolller.com wallhaven.cc wallpapercave.com
issuu.com speakerdeck.com
bbc.co.uk cnn.com cnbc.com foxnews.com foxsports.com nytimes.com washingtonpost.com wsj.com bloomberg.com
reuters.com theguardian.com dailymail.co.uk mirror.co.uk huffpost.com businessinsider.com usatoday.com
bostonglobe.com hollywoodreporter.com tmz.com elpais.com lemonde.fr lefigaro.fr corriere.it gazzetta.it
bild.de spiegel.de faz.net heise.de theintercept.com theepochtimes.com inc.com breitbart.com
cbs.com cbsnews.com nbc.com nbcnews.com espn.com hbo.com max.com discovery.com discoveryplus.com
investigationdiscovery.com tlc.com animalplanet.com sciencechannel.com pbs.org abc.com abcnews.go.com
fox.com fxnetworks.com amc.com bravotv.com cnn.it comedycentral.com mtv.com nick.com paramountplus.com
syfy.com usanetwork.com tbs.com tnt.tv adultswim.com cartoonnetwork.com history.com aetv.com lifetimetv.co.uk
mylifetime.com fyi.tv nationalgeographic.com natgeotv.com weather.com c-span.org msnbc.com bet.com
cmt.com vh1.com tvland.com peacocktv.com
curiositystream.com nebula.tv tubitv.com pluto.tv crunchyroll.com deezer.com spotify.com hulu.com
netflix.com primevideo.com disneyplus.com appletv.apple.com funimation.com vrv.co dropout.tv floatplane.com
plex.tv roku.com vudu.com crackle.com xumo.tv philo.com sling.com fubo.tv frndlytv.com shudder.com
mubi.com kanopy.com hoopladigital.com britbox.com acorn.tv
france.tv francetvinfo.fr arte.tv zdf.de ardmediathek.de ard.de daserste.de br.de ndr.de wdr.de swr.de
mdr.de hr.de rbb-online.de sr.de tagesschau.de 3sat.de kika.de dw.com npo.nl npostart.nl rtl.nl
rtlxl.nl nos.nl omroepwnl.nl vrt.be vrtnu.be rtbf.be dr.dk tv2.dk nrk.no tv2.no svt.se svtplay.se
sverigesradio.se tv4.se tv4play.se yle.fi areena.yle.fi ruv.is rtve.es atresplayer.com mitele.es
telecinco.es antena3.com lasexta.com cuatro.com raiplay.it rai.it mediasetplay.mediaset.it mediaset.it
la7.it srf.ch rts.ch rsi.ch play.swissinfo.ch orf.at tvthek.orf.at servustv.com puls4.com ceskatelevize.cz
ct24.cz stream.cz novaplus.cz seznamzpravy.cz tvp.pl vod.tvp.pl polsatgo.pl player.pl tvn24.pl ipla.tv
lrt.lt err.ee lsm.lv tv3.lt rtl.hr hrt.hr rts.rs rtvslo.si bnt.bg rtp.pt sic.pt tvi.iol.pt rte.ie
tg4.ie virginmediatelevision.ie itv.com itvx.com channel4.com channel5.com my5.tv bbc.com bbci.co.uk
sky.com skysports.com uktvplay.co.uk stv.tv s4c.cymru 6play.fr m6.fr tf1.fr tf1info.fr bfmtv.com
rmc.bfmtv.com canalplus.com mycanal.fr france24.com rfi.fr franceinter.fr radiofrance.fr ina.fr
lci.fr euronews.com rtl.fr rtl.de tvnow.de joyn.de prosieben.de sat1.de kabeleins.de welt.de n-tv.de
sport1.de ran.de zeit.de sueddeutsche.de stern.de focus.de tagesspiegel.de
nhk.or.jp tver.jp abema.tv fod.fujitv.co.jp tbs.co.jp tv-asahi.co.jp ntv.co.jp kbs.co.kr
sbs.co.kr imbc.com tving.com wavve.com naver.com tv.naver.com kakao.com tv.kakao.com litv.tv
vtv.vn vidio.com iwant.ph abs-cbn.com jiocinema.com hotstar.com zee5.com sonyliv.com mxplayer.in
1tv.ru ntv.ru smotrim.ru vesti.ru rt.com ren.tv ctc.ru tnt-online.ru matchtv.ru premier.one ivi.ru
kinopoisk.ru more.tv start.ru wink.ru okko.tv kion.ru lenta.ru ria.ru tass.ru kommersant.ru rbc.ru
dzen.ru yandex.ru mail.ru my.mail.ru pikabu.ru coub.com vkvideo.ru
kaltura.com khabar.kz tengrinews.kz aparat.com namava.ir filimo.com telewebion.com alarabiya.net
aljazeera.com mbc.net shahid.mbc.net i24news.tv kan.org.il mako.co.il
globo.com globoplay.globo.com g1.globo.com band.uol.com.br uol.com.br r7.com sbt.com.br televisa.com
tvazteca.com caracoltv.com clarin.com
cbc.ca ctv.ca globalnews.ca tvo.org crave.ca abc.net.au iview.abc.net.au sbs.com.au 9now.com.au
7plus.com.au 10play.com.au tvnz.co.nz threenow.co.nz rnz.co.nz stuff.co.nz
ted.com coursera.org edx.org udemy.com khanacademy.org skillshare.com linkedinlearning.com lynda.com
pluralsight.com masterclass.com domestika.org egghead.io frontendmasters.com laracasts.com
videolectures.net academicearth.org mit.edu ocw.mit.edu stanford.edu harvard.edu yale.edu
berkeley.edu infoq.com gdcvault.com media.ccc.de ccc.de confreaks.tv parleys.com vidyard.com
classcentral.com futurelearn.com openlearning.com udacity.com brilliant.org duolingo.com
nba.com nfl.com mlb.com nhl.com mls.com fifa.com uefa.com olympics.com formula1.com wwe.com ufc.com
pga.com atptour.com wtatennis.com nascar.com bundesliga.com laliga.com premierleague.com dazn.com
eurosport.com
gamespot.com ign.com polygon.com kotaku.com pcgamer.com gameinformer.com giantbomb.com twitchtracker.com
trovo.live dlive.tv facebook.gg afreecatv.com sooplive.co.kr chzzk.naver.com nimo.tv bigo.tv
steampowered.com steamcommunity.com medal.tv outplayed.tv allstar.gg gfycat.com streamja.com
podbean.com libsyn.com buzzsprout.com anchor.fm spreaker.com simplecast.com megaphone.fm
castbox.fm iheart.com stitcher.com tunein.com
vevo.com genius.com musescore.com beatport.com tidal.com napster.com jamendo.com reverbnation.com
8tracks.com dribbble.com newgrounds.com
tumblr.com 9gag.com ifunny.co imgflip.com vine.co bluesky.social bsky.app mastodon.social truthsocial.com
gab.com gettr.com parler.com minds.com mewe.com telegram.org t.me discord.com discordapp.com
weheartit.com ameblo.jp livejournal.com lemon8-app.com quora.com
drive.google.com dropbox.com onedrive.live.com 1drv.ms box.com mega.nz mediafire.com wetransfer.com
zoom.us webex.com teams.microsoft.com icloud.com pcloud.com
archive.org wikimedia.org wikipedia.org britannica.com nasa.gov loc.gov si.edu nationalarchives.gov.uk
europeana.eu criterion.com brightcove.com jwplayer.com wistia.com sproutvideo.com
vzaar.com spotlightr.com viddler.com videopress.com hubspot.com panopto.com mediasite.com
cloudflarestream.com mux.com bunny.net vidcaster.com ustream.tv livestream.com vimeopro.com
theatlantic.com newyorker.com vanityfair.com wired.com gq.com vogue.com time.com newsweek.com
economist.com nationalgeographic.org smithsonianmag.com rollingstone.com billboard.com variety.com
deadline.com ew.com people.com vox.com vice.com buzzfeed.com buzzfeednews.com mashable.com
theverge.com engadget.com cnet.com techcrunch.com arstechnica.com axios.com politico.com npr.org
latimes.com chicagotribune.com nypost.com sfchronicle.com seattletimes.com denverpost.com
miamiherald.com startribune.com dallasnews.com houstonchronicle.com azcentral.com
independent.co.uk telegraph.co.uk thetimes.co.uk standard.co.uk metro.co.uk thesun.co.uk
express.co.uk manchestereveningnews.co.uk scotsman.com irishtimes.com independent.ie
abc.es elmundo.es lavanguardia.com repubblica.it lastampa.it ilfattoquotidiano.it
nzz.ch 20min.ch blick.ch derstandard.at krone.at kurier.at
bit.ly ow.ly buff.ly t.co amzn.to lnk.to linktr.ee redirect.viglink.com vid.me
weibo.tv miaopai.com ixigua.com toutiao.com zhihu.com qq.com v.qq.com pptv.com le.com
yinyuetai.com 56.com ku6.com cctv.com cntv.cn people.com.cn xinhuanet.com thepaper.cn
dmm.com fc2.com nicochannel.jp openrec.tv showroom-live.com mildom.com
vidlii.com peertube.tv framatube.org dtube.video lbry.tv 3speak.tv brighteon.com
bitview.net veoh.com metacafe.com funnyordie.com collegehumor.com liveleak.com
break.com ebaumsworld.com dumpert.nl sapo.pt globalplayer.com ustvgo.tv
filmweb.pl cda.pl wp.pl onet.pl interia.pl tvn.pl
abc7.com nbcsports.com cbssports.com bleacherreport.com theplayerstribune.com golfchannel.com
tennistv.com wrestling.com rugbypass.com cricket.com.au espncricinfo.com
ardaudiothek.de deutschlandfunk.de swrfernsehen.de phoenix.de telequebec.tv
noovo.ca tou.tv ici.radio-canada.ca radio-canada.ca
nhk.jp nicovideo.me dailymotion.co.uk vimeo.pro wistia.net fast.wistia.com brightcovecdn.com
jwplatform.com vidible.tv ooyala.com theplatform.com
ustream.com younow.com periscope.tv pscp.tv caffeine.tv picarto.tv joystick.tv rooter.gg
vlive.tv weverse.io naver.me v.daum.net tvpot.daum.net afreeca.com
iwara.tv bilibili.cn hdslb.com douyinvod.com tiktokv.com tiktokcdn.com musical.ly
vidio.id viu.com iflix.com catchplay.com friday.tw linetv.tw ofiii.com
rutv.ru tvzvezda.ru 5-tv.ru otr-online.ru tvrain.tv 1tv.com.ua 1plus1.video
nova.bg btvplus.bg antenna.gr ertflix.gr skai.gr alphatv.gr rtl.be rtlplay.be
tvn.cl 13.cl mega.cl chilevision.cl canal13.cl eltrecetv.com.ar telefe.com americatv.com.pe
rcnradio.com noticiascaracol.com
allocine.fr senscritique.com imdb.com rottentomatoes.com metacritic.com trailers.apple.com
vimeo.com.br kinescope.io boosty.to patreon.com ko-fi.com gumroad.com
substack.com medium.com ghost.io
odnoklassniki.ru vkontakte.ru vk.ru userapi.com
streamff.com streamwo.com streamdav.com vidoza.net voe.sx mixdrop.co doodstream.com
uqload.com upstream.to filemoon.sx streamtape.com vidlox.me
clippituser.tv clipchamp.com veed.io kapwing.com tune.pk kinja.com 4shared.com
xvideos.com xnxx.com pornhub.com xhamster.com youporn.com redtube.com tube8.com spankbang.com
eporner.com tnaflix.com motherless.com youjizz.com beeg.com txxx.com hclips.com hotmovs.com
porntrex.com pornone.com sunporno.com drtuber.com nuvid.com vporn.com 4tube.com fux.com
porntube.com pornerbros.com thisvid.com manyvids.com onlyfans.com fansly.com chaturbate.com
stripchat.com bongacams.com cam4.com camsoda.com myfreecams.com livejasmin.com
pornzog.com xbef.com
)";

// Hands out a reference to one set that lives as long as the program and is not changed after it
// is built, so callers need no copy and no lock to read it. Building it here instead of at
// namespace scope means that the cost falls on the first lookup, not on program start, and that
// the set is ready whenever it is asked for, even from the initialiser of another static object.
const QSet<QString>& knownMediaDomains()
{
    // The language runs this initialiser once, even when several threads make the first call
    // together; the others wait until the set is complete.
    static const QSet<QString> domains = [] {
        // Blanks and line breaks separate entries alike, so the layout of the list carries no
        // meaning and a domain can be added on any line. The raw text begins and ends with a line
        // break, which would give an empty entry at either end if empty parts were not skipped.
        // The bytes are read as Latin-1, one character per byte, so an entry must be plain ASCII;
        // an internationalised domain has to be written in its "xn--" form. Text put in as a
        // remark would be split into entries as well.
        const QStringList list = QString::fromLatin1(kKnownMediaDomains)
                                     .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // A set merges repeated names, so listing a domain twice does no harm. A listed subdomain
        // beside its parent, such as "ocw.mit.edu" beside "mit.edu", does not change the answer
        // either; it is just found one step earlier.
        return QSet<QString>(list.begin(), list.end());
    }();
    return domains;
}

} // namespace

// Takes a bare host, without scheme, port or path: "youtube.com:443" would be looked up with its
// port and not be found. For "m.youtube.com" the first probe fails and the second, "youtube.com",
// succeeds. The listed domain must be the end of the host: "youtube.com.example.org" is tested as
// itself, "com.example.org", "example.org" and "org", and none of these is listed.
bool isKnownMediaSiteHost(const QString& lowerCaseHost)
{
    // Walk up the labels: "a.b.example.com" is tested as itself, "b.example.com"
    // and "example.com", so the lookup stays a few hash probes.
    QStringView host(lowerCaseHost);
    // The view points into the caller's string, which outlives the loop, so dropping a label
    // copies no text. An empty host skips the loop and counts as unknown.
    while (!host.isEmpty()) {
        // The set holds QString keys, so each probe builds a temporary string from the view. The
        // longest name goes first, which lets an entry be narrower than a whole site:
        // "drive.google.com" is listed and "google.com" is not, so "drive.google.com" matches
        // while "mail.google.com" does not.
        if (knownMediaDomains().contains(host.toString()))
            return true;
        // Looked for after the probe, not before, so that a name without a dot is still tested
        // once. When no dot is left, the last label, such as "com", has just failed and nothing
        // shorter remains.
        const qsizetype dot = host.indexOf(QLatin1Char('.'));
        if (dot < 0)
            return false;
        // Cutting right after a dot keeps the comparison on whole labels: "notyoutube.com" goes on
        // to "com" and is never tested as "youtube.com", which a plain suffix comparison would
        // accept. Each turn removes at least the dot, so the loop ends for any input.
        host = host.mid(dot + 1);
    }
    // Reached when the host was empty from the start, or when it ended in a dot and the last cut
    // left nothing to test.
    return false;
}

} // namespace korvel
