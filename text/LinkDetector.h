#pragma once

#include <QByteArrayView>
#include <QList>

struct LinkRange
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const LinkRange &, const LinkRange &) = default;
};

// The links in a piece of UTF-8 text made of whole lines, as byte offsets into the piece, in
// order: URLs of the known schemes (case-insensitive), e-mail addresses and addresses
// beginning with "www.". A link ends at a blank, a line break or a character no URL holds;
// sentence punctuation and an unmatched closing parenthesis at its end are not part of it.
// `looked`, when given, receives how often a byte of the text was looked at in all: a few
// times its size at most, whatever the text, so that detection costs what the text's size
// says.
QList<LinkRange> findLinks(QByteArrayView text, qsizetype *looked = nullptr);
