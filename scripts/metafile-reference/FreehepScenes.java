// The Java pictures of the metafile corpus: what Java programs draw with Graphics2D onto the
// FreeHEP library's EMFGraphics2D (charts with axes and legends, gradients and alpha, dashed
// strokes, turned and sheared text in several faces, images, clipping), each written as
// OUT_DIR/<scene>.freehep.emf. The chart-* scenes are JFreeChart's charts drawn onto it, as
// Java programs export their charts.
//
// make-corpus runs it as a single-file program:
//   java -cp <the FreeHEP and JFreeChart jars> FreehepScenes.java OUT_DIR

import java.awt.AlphaComposite;
import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Font;
import java.awt.GradientPaint;
import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.Shape;
import java.awt.geom.AffineTransform;
import java.awt.geom.Arc2D;
import java.awt.geom.Ellipse2D;
import java.awt.geom.GeneralPath;
import java.awt.geom.Line2D;
import java.awt.geom.Path2D;
import java.awt.geom.Rectangle2D;
import java.awt.geom.RoundRectangle2D;
import java.awt.image.BufferedImage;
import java.io.File;
import java.util.Properties;

import org.freehep.graphicsio.emf.EMFGraphics2D;
import org.jfree.chart.ChartFactory;
import org.jfree.chart.JFreeChart;
import org.jfree.chart.plot.CategoryPlot;
import org.jfree.chart.plot.PiePlot3D;
import org.jfree.chart.plot.PlotOrientation;
import org.jfree.chart.plot.XYPlot;
import org.jfree.chart.renderer.xy.XYLineAndShapeRenderer;
import org.jfree.data.category.DefaultCategoryDataset;
import org.jfree.data.general.DefaultPieDataset;
import org.jfree.data.time.Day;
import org.jfree.data.time.TimeSeries;
import org.jfree.data.time.TimeSeriesCollection;
import org.jfree.data.xy.XYSeries;
import org.jfree.data.xy.XYSeriesCollection;

public class FreehepScenes {
    static final Color[] COLOURS = {new Color(0x4e79a7), new Color(0xf28e2b), new Color(0xe15759),
                                    new Color(0x76b7b2), new Color(0x59a14f), new Color(0xedc948),
                                    new Color(0xb07aa1), new Color(0xff9da7)};
    static final String[] MONTHS = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aoû"};

    interface Scene {
        void draw(Graphics2D g, int w, int h);
    }

    static void write(File dir, String name, int w, int h, boolean textAsShapes, Scene scene) throws Exception {
        EMFGraphics2D g = new EMFGraphics2D(new File(dir, name + ".freehep.emf"), new Dimension(w, h));
        Properties p = new Properties();
        p.setProperty("org.freehep.graphicsio.AbstractVectorGraphicsIO.TEXT_AS_SHAPES", Boolean.toString(textAsShapes));
        g.setProperties(p);
        g.startExport();
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        g.setColor(Color.WHITE);
        g.fillRect(0, 0, w, h);
        scene.draw(g, w, h);
        g.endExport();
    }

    // Axes with ticks, tick labels and a dashed grid; returns nothing, the plot area is [l, r] x [t, b].
    static void axes(Graphics2D g, int l, int t, int r, int b, double high, int ticks) {
        g.setFont(new Font("SansSerif", Font.PLAIN, 11));
        for (int i = 0; i <= ticks; ++i) {
            double y = b - (b - t) * i / (double) ticks;
            if (i > 0) {
                g.setColor(new Color(0xbbbbbb));
                g.setStroke(new BasicStroke(0.7f, BasicStroke.CAP_BUTT, BasicStroke.JOIN_MITER, 10f,
                                            new float[] {4f, 3f}, 0f));
                g.draw(new Line2D.Double(l, y, r, y));
            }
            g.setColor(Color.BLACK);
            g.setStroke(new BasicStroke(1f));
            g.draw(new Line2D.Double(l - 4, y, l, y));
            String label = String.format("%.0f", high * i / ticks);
            g.drawString(label, l - 8 - g.getFontMetrics().stringWidth(label), (float) y + 4);
        }
        g.setStroke(new BasicStroke(1.5f));
        g.draw(new Line2D.Double(l, t, l, b));
        g.draw(new Line2D.Double(l, b, r, b));
    }

    static void legend(Graphics2D g, int x, int y, String[] names) {
        g.setFont(new Font("Serif", Font.PLAIN, 12));
        for (int i = 0; i < names.length; ++i) {
            g.setColor(COLOURS[i % COLOURS.length]);
            g.fillRect(x, y + i * 18, 12, 12);
            g.setColor(Color.DARK_GRAY);
            g.setStroke(new BasicStroke(0.5f));
            g.drawRect(x, y + i * 18, 12, 12);
            g.drawString(names[i], x + 18, y + i * 18 + 11);
        }
    }

    static void title(Graphics2D g, String words, int w, int y) {
        g.setColor(new Color(0x222222));
        g.setFont(new Font("SansSerif", Font.BOLD, 16));
        g.drawString(words, (w - g.getFontMetrics().stringWidth(words)) / 2, y);
    }

    static void bars(Graphics2D g, int w, int h) {
        title(g, "Umsatz je Monat", w, 26);
        int l = 60, t = 50, r = w - 130, b = h - 50;
        axes(g, l, t, r, b, 100, 5);
        double[][] values = {{42, 55, 61, 48, 70, 83, 77, 90}, {30, 38, 35, 52, 49, 60, 66, 58}};
        double slot = (r - l) / (double) MONTHS.length;
        for (int m = 0; m < MONTHS.length; ++m) {
            for (int s = 0; s < 2; ++s) {
                double x = l + m * slot + 6 + s * (slot - 12) / 2, bw = (slot - 12) / 2;
                double top = b - (b - t) * values[s][m] / 100;
                Color c = COLOURS[s];
                g.setPaint(new GradientPaint((float) x, (float) top, c.brighter(), (float) (x + bw), (float) top, c.darker()));
                g.fill(new Rectangle2D.Double(x, top, bw, b - top));
            }
            g.setColor(Color.BLACK);
            g.setFont(new Font("SansSerif", Font.PLAIN, 11));
            g.drawString(MONTHS[m], (float) (l + m * slot + slot / 2 - 10), b + 16);
        }
        AffineTransform saved = g.getTransform();
        g.rotate(-Math.PI / 2, 18, (t + b) / 2);
        g.setFont(new Font("Serif", Font.ITALIC, 13));
        g.drawString("Tausend Euro", 18 - 35, (t + b) / 2);
        g.setTransform(saved);
        legend(g, r + 20, t + 10, new String[] {"Nord", "Süd"});
    }

    static void lines(Graphics2D g, int w, int h) {
        title(g, "Temperature over a week", w, 24);
        int l = 55, t = 45, r = w - 20, b = h - 70;
        axes(g, l, t, r, b, 30, 6);
        float[][] dashes = {null, {8f, 4f}, {2f, 3f}, {10f, 3f, 2f, 3f}};
        for (int s = 0; s < 4; ++s) {
            GeneralPath p = new GeneralPath();
            for (int i = 0; i <= 24; ++i) {
                double x = l + (r - l) * i / 24.0;
                double v = 12 + 3 * s + 8 * Math.sin(i / 4.0 + s) + 2 * Math.cos(i * 1.3);
                double y = b - (b - t) * v / 30;
                if (i == 0) p.moveTo(x, y); else p.lineTo(x, y);
            }
            g.setColor(COLOURS[s]);
            g.setStroke(dashes[s] == null ? new BasicStroke(2.5f, BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND)
                                          : new BasicStroke(2f, BasicStroke.CAP_BUTT, BasicStroke.JOIN_BEVEL, 10f, dashes[s], 0f));
            g.draw(p);
            for (int i = 0; i <= 24; i += 4) {
                double x = l + (r - l) * i / 24.0;
                double v = 12 + 3 * s + 8 * Math.sin(i / 4.0 + s) + 2 * Math.cos(i * 1.3);
                double y = b - (b - t) * v / 30;
                Shape mark = s % 2 == 0 ? new Ellipse2D.Double(x - 4, y - 4, 8, 8) : new Rectangle2D.Double(x - 4, y - 4, 8, 8);
                g.setColor(Color.WHITE);
                g.fill(mark);
                g.setColor(COLOURS[s]);
                g.setStroke(new BasicStroke(1.5f));
                g.draw(mark);
            }
        }
        String[] days = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        g.setColor(Color.BLACK);
        g.setFont(new Font("Monospaced", Font.PLAIN, 11));
        for (int i = 0; i < days.length; ++i) {
            AffineTransform saved = g.getTransform();
            g.translate(l + (r - l) * i / 6.0, b + 12);
            g.rotate(Math.toRadians(35));
            g.drawString(days[i], 0, 0);
            g.setTransform(saved);
        }
        g.setFont(new Font("SansSerif", Font.PLAIN, 11));
        String[] names = {"Oslo", "Zürich", "Kraków", "Málaga"};
        for (int s = 0; s < 4; ++s) {
            g.setColor(COLOURS[s]);
            g.setStroke(new BasicStroke(2f));
            g.drawLine(l + 10 + s * 110, h - 14, l + 35 + s * 110, h - 14);
            g.setColor(Color.BLACK);
            g.drawString(names[s], l + 40 + s * 110, h - 10);
        }
    }

    static void gradients(Graphics2D g, int w, int h) {
        g.setPaint(new GradientPaint(0, 0, new Color(0xdfe9f3), 0, 24, Color.WHITE));
        g.fillRect(0, 0, w, 24);
        g.setPaint(new GradientPaint(40, 40, Color.RED, 180, 180, Color.YELLOW));
        g.fill(new RoundRectangle2D.Double(30, 30, 160, 120, 30, 30));
        g.setPaint(new GradientPaint(220, 0, new Color(0x2060c0), 380, 0, new Color(0x80e0ff), true));
        g.fill(new Ellipse2D.Double(220, 30, 160, 120));
        for (int i = 0; i < 5; ++i) {
            g.setComposite(AlphaComposite.getInstance(AlphaComposite.SRC_OVER, 0.25f + 0.15f * i));
            g.setColor(COLOURS[i]);
            g.fill(new Ellipse2D.Double(40 + i * 60, 180, 110, 110));
        }
        g.setComposite(AlphaComposite.SrcOver);
        GeneralPath star = new GeneralPath(Path2D.WIND_EVEN_ODD);
        for (int i = 0; i < 10; ++i) {
            double a = Math.PI / 2 + i * Math.PI / 5, rr = i % 2 == 0 ? 60 : 24;
            double x = 470 + rr * Math.cos(a), y = 110 - rr * Math.sin(a);
            if (i == 0) star.moveTo(x, y); else star.lineTo(x, y);
        }
        star.closePath();
        g.setPaint(new GradientPaint(420, 50, Color.ORANGE, 520, 170, new Color(0x8b0000)));
        g.fill(star);
        g.setColor(Color.BLACK);
        g.setStroke(new BasicStroke(2f, BasicStroke.CAP_ROUND, BasicStroke.JOIN_MITER));
        g.draw(star);
        g.setColor(new Color(0x333333));
        g.setFont(new Font("Serif", Font.BOLD | Font.ITALIC, 20));
        g.drawString("Gradients & alpha", 360, 270);
    }

    static void text(Graphics2D g, int w, int h) {
        String[] faces = {"Serif", "SansSerif", "Monospaced", "Dialog", "DialogInput"};
        int[] styles = {Font.PLAIN, Font.BOLD, Font.ITALIC, Font.BOLD | Font.ITALIC};
        for (int i = 0; i < faces.length; ++i) {
            g.setFont(new Font(faces[i], styles[i % styles.length], 14 + 2 * i));
            g.setColor(COLOURS[i]);
            g.drawString(faces[i] + ": Ærøskøbing, Łódź, Ελλάδα", 20, 30 + i * 28);
        }
        g.setFont(new Font("SansSerif", Font.PLAIN, 15));
        for (int i = 0; i < 8; ++i) {
            AffineTransform saved = g.getTransform();
            g.translate(w * 0.72, h * 0.62);
            g.rotate(-i * Math.PI / 4);
            g.setColor(COLOURS[i]);
            g.drawString("  turned " + (i * 45) + "°", 0, 0);
            g.setTransform(saved);
        }
        AffineTransform saved = g.getTransform();
        g.translate(30, h - 60);
        g.shear(-0.4, 0);
        g.setColor(Color.BLACK);
        g.setFont(new Font("Serif", Font.PLAIN, 22));
        g.drawString("sheared text", 0, 0);
        g.setTransform(saved);
        g.translate(30, h - 20);
        g.scale(2.0, 0.8);
        g.setColor(new Color(0x59a14f));
        g.setFont(new Font("Monospaced", Font.BOLD, 16));
        g.drawString("stretched", 0, 0);
        g.setTransform(saved);
    }

    static void image(Graphics2D g, int w, int h) {
        BufferedImage photo = new BufferedImage(64, 48, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                photo.setRGB(x, y, (x * 4) << 16 | (y * 5) << 8 | ((x ^ y) * 4 & 0xff));
        BufferedImage sprite = new BufferedImage(40, 40, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                double d = Math.hypot(x - 19.5, y - 19.5);
                int alpha = d > 19 ? 0 : (int) (255 * (1 - d / 19));
                sprite.setRGB(x, y, alpha << 24 | 0x3060ff);
            }
        title(g, "Images, scaled and turned", w, 24);
        g.drawImage(photo, 20, 40, null);
        g.drawImage(photo, 100, 40, 192, 144, null);
        AffineTransform saved = g.getTransform();
        g.translate(420, 120);
        g.rotate(Math.toRadians(20));
        g.drawImage(photo, -64, -48, 128, 96, null);
        g.setTransform(saved);
        for (int i = 0; i < 6; ++i) g.drawImage(sprite, 30 + i * 70, 220, 40 + i * 6, 40 + i * 6, null);
        g.setColor(Color.BLACK);
        g.setStroke(new BasicStroke(1f));
        g.drawRect(100, 40, 192, 144);
        g.setFont(new Font("SansSerif", Font.PLAIN, 11));
        g.drawString("64 x 48 at 1:1", 20, 100);
        g.drawString("at 3:1", 100, 198);
    }

    static void clipping(Graphics2D g, int w, int h) {
        title(g, "Clipped", w, 24);
        Shape saved = g.getClip();
        g.clip(new Ellipse2D.Double(30, 40, 220, 220));
        for (int i = 0; i < 20; ++i) {
            g.setColor(COLOURS[i % COLOURS.length]);
            g.fillRect(30 + i * 12, 40, 12, 220);
        }
        g.setClip(saved);
        g.clip(new Rectangle2D.Double(290, 60, 200, 160));
        g.setColor(new Color(0x9c755f));
        g.setStroke(new BasicStroke(3f));
        for (int i = -200; i < 400; i += 14) g.drawLine(290 + i, 60, 290 + i + 160, 220);
        g.setFont(new Font("Serif", Font.BOLD, 48));
        g.setColor(new Color(0x2050a0));
        g.drawString("CLIP", 260, 170);
        g.setClip(saved);
        g.setColor(Color.BLACK);
        g.setStroke(new BasicStroke(1f, BasicStroke.CAP_BUTT, BasicStroke.JOIN_MITER, 10f, new float[] {3f, 3f}, 0f));
        g.draw(new Ellipse2D.Double(30, 40, 220, 220));
        g.draw(new Rectangle2D.Double(290, 60, 200, 160));
    }

    static void strokes(Graphics2D g, int w, int h) {
        int[] caps = {BasicStroke.CAP_BUTT, BasicStroke.CAP_ROUND, BasicStroke.CAP_SQUARE};
        int[] joins = {BasicStroke.JOIN_MITER, BasicStroke.JOIN_ROUND, BasicStroke.JOIN_BEVEL};
        String[] names = {"butt / miter", "round / round", "square / bevel"};
        g.setFont(new Font("SansSerif", Font.PLAIN, 12));
        for (int i = 0; i < 3; ++i) {
            GeneralPath zig = new GeneralPath();
            zig.moveTo(30, 50 + i * 70);
            zig.lineTo(90, 20 + i * 70);
            zig.lineTo(150, 70 + i * 70);
            zig.lineTo(210, 30 + i * 70);
            g.setColor(COLOURS[i]);
            g.setStroke(new BasicStroke(12f, caps[i], joins[i]));
            g.draw(zig);
            g.setColor(Color.BLACK);
            g.drawString(names[i], 230, 50 + i * 70);
        }
        float[][] dashes = {{12f, 6f}, {2f, 4f}, {16f, 4f, 4f, 4f}, {1f, 1f}, {20f, 10f}};
        for (int i = 0; i < dashes.length; ++i) {
            g.setColor(COLOURS[i + 3]);
            g.setStroke(new BasicStroke(1 + i, BasicStroke.CAP_BUTT, BasicStroke.JOIN_MITER, 10f, dashes[i], i * 3f));
            g.drawLine(350, 30 + i * 40, 580, 30 + i * 40);
        }
        g.setColor(new Color(0x444444));
        g.setStroke(new BasicStroke(3f, BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND, 10f, new float[] {9f, 6f}, 0f));
        g.draw(new Ellipse2D.Double(360, 230, 200, 60));
        g.draw(new RoundRectangle2D.Double(30, 230, 280, 60, 20, 20));
        GeneralPath curve = new GeneralPath();
        curve.moveTo(40, 320);
        curve.curveTo(150, 250, 300, 390, 580, 310);
        g.setStroke(new BasicStroke(2f));
        g.setColor(new Color(0xe15759));
        g.draw(curve);
    }

    static void diagram(Graphics2D g, int w, int h) {
        String[] boxes = {"Start", "Read file", "Valid?", "Draw", "Report error", "End"};
        double[][] at = {{250, 20}, {250, 80}, {250, 150}, {120, 230}, {380, 230}, {250, 310}};
        g.setFont(new Font("SansSerif", Font.PLAIN, 13));
        for (int i = 0; i < boxes.length; ++i) {
            Shape s = i == 2 ? diamond(at[i][0], at[i][1], 110, 50)
                             : new RoundRectangle2D.Double(at[i][0] - 60, at[i][1], 120, 36, i == 0 || i == 5 ? 36 : 8, i == 0 || i == 5 ? 36 : 8);
            g.setPaint(new GradientPaint(0, (float) at[i][1], Color.WHITE, 0, (float) at[i][1] + 40, COLOURS[i].brighter()));
            g.fill(s);
            g.setColor(COLOURS[i].darker());
            g.setStroke(new BasicStroke(1.5f));
            g.draw(s);
            g.setColor(Color.BLACK);
            g.drawString(boxes[i], (float) at[i][0] - g.getFontMetrics().stringWidth(boxes[i]) / 2f, (float) at[i][1] + 23);
        }
        arrow(g, 250, 56, 250, 80);
        arrow(g, 250, 116, 250, 150);
        arrow(g, 195, 175, 120, 230);
        arrow(g, 305, 175, 380, 230);
        arrow(g, 120, 266, 250, 310);
        arrow(g, 380, 266, 250, 310);
        g.setFont(new Font("Serif", Font.ITALIC, 12));
        g.drawString("yes", 140, 195);
        g.drawString("no", 345, 195);
    }

    static Shape diamond(double cx, double y, double w, double h) {
        GeneralPath p = new GeneralPath();
        p.moveTo(cx, y);
        p.lineTo(cx + w / 2, y + h / 2);
        p.lineTo(cx, y + h);
        p.lineTo(cx - w / 2, y + h / 2);
        p.closePath();
        return p;
    }

    static void arrow(Graphics2D g, double x1, double y1, double x2, double y2) {
        g.setColor(new Color(0x444444));
        g.setStroke(new BasicStroke(1.5f));
        g.draw(new Line2D.Double(x1, y1, x2, y2));
        double a = Math.atan2(y2 - y1, x2 - x1);
        GeneralPath head = new GeneralPath();
        head.moveTo(x2, y2);
        head.lineTo(x2 - 10 * Math.cos(a - 0.4), y2 - 10 * Math.sin(a - 0.4));
        head.lineTo(x2 - 10 * Math.cos(a + 0.4), y2 - 10 * Math.sin(a + 0.4));
        head.closePath();
        g.fill(head);
    }

    static void gauge(Graphics2D g, int w, int h) {
        double cx = w / 2.0, cy = h * 0.7, rad = 150;
        Color[] bands = {new Color(0x59a14f), new Color(0xedc948), new Color(0xe15759)};
        for (int i = 0; i < 3; ++i) {
            g.setColor(bands[i]);
            g.setStroke(new BasicStroke(24f, BasicStroke.CAP_BUTT, BasicStroke.JOIN_MITER));
            g.draw(new Arc2D.Double(cx - rad, cy - rad, 2 * rad, 2 * rad, 180 - i * 60, -60, Arc2D.OPEN));
        }
        g.setColor(Color.BLACK);
        g.setFont(new Font("SansSerif", Font.PLAIN, 12));
        for (int v = 0; v <= 100; v += 10) {
            double a = Math.toRadians(180 - v * 1.8);
            g.setStroke(new BasicStroke(v % 50 == 0 ? 3f : 1f));
            g.draw(new Line2D.Double(cx + Math.cos(a) * (rad - 16), cy - Math.sin(a) * (rad - 16),
                                     cx + Math.cos(a) * (rad - 28), cy - Math.sin(a) * (rad - 28)));
            String label = Integer.toString(v);
            AffineTransform saved = g.getTransform();
            g.translate(cx + Math.cos(a) * (rad + 22), cy - Math.sin(a) * (rad + 22));
            g.rotate(Math.PI / 2 - a);
            g.drawString(label, -g.getFontMetrics().stringWidth(label) / 2f, 4);
            g.setTransform(saved);
        }
        double a = Math.toRadians(180 - 72 * 1.8);
        g.setColor(new Color(0x8b0000));
        g.setStroke(new BasicStroke(4f, BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND));
        g.draw(new Line2D.Double(cx, cy, cx + Math.cos(a) * (rad - 35), cy - Math.sin(a) * (rad - 35)));
        g.fill(new Ellipse2D.Double(cx - 10, cy - 10, 20, 20));
        g.setColor(Color.BLACK);
        g.setFont(new Font("Monospaced", Font.BOLD, 28));
        g.drawString("72 km/h", (float) cx - 60, (float) cy + 50);
    }

    static void textures(Graphics2D g, int w, int h) {
        title(g, "Textures, radial gradients, turned clips", w, 24);
        BufferedImage tile = new BufferedImage(8, 8, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) tile.setRGB(x, y, (x + y) % 8 < 4 ? 0xf28e2b : 0xffffff);
        g.setPaint(new java.awt.TexturePaint(tile, new Rectangle2D.Double(0, 0, 8, 8)));
        g.fill(new RoundRectangle2D.Double(20, 40, 160, 110, 24, 24));
        g.setPaint(new java.awt.RadialGradientPaint(300f, 95f, 60f, new float[] {0f, 0.6f, 1f},
                                                    new Color[] {Color.WHITE, new Color(0x76b7b2), new Color(0x1f3b5a)}));
        g.fill(new Ellipse2D.Double(240, 35, 120, 120));
        AffineTransform saved = g.getTransform();
        Shape clip = g.getClip();
        g.rotate(Math.toRadians(-15), 460, 100);
        g.clip(new Rectangle2D.Double(400, 50, 120, 100));
        for (int i = 0; i < 12; ++i) {
            g.setColor(COLOURS[i % COLOURS.length]);
            g.fill(new Ellipse2D.Double(380 + (i % 4) * 40, 40 + (i / 4) * 40, 44, 44));
        }
        g.setTransform(saved);
        g.setClip(clip);
        g.setComposite(AlphaComposite.getInstance(AlphaComposite.SRC_OVER, 0.5f));
        g.setFont(new Font("Serif", Font.BOLD, 40));
        g.setColor(new Color(0x8b0000));
        g.drawString("Half-transparent", 40, 230);
        g.setComposite(AlphaComposite.SrcOver);
        g.setStroke(new BasicStroke(6f, BasicStroke.CAP_BUTT, BasicStroke.JOIN_MITER, 2f));
        g.setColor(new Color(0x4e79a7));
        GeneralPath sharp = new GeneralPath();
        sharp.moveTo(40, 290);
        sharp.lineTo(120, 255);
        sharp.lineTo(200, 290);
        sharp.lineTo(215, 250);
        g.draw(sharp);
        g.setFont(new Font("SansSerif", Font.PLAIN, 12));
        g.setColor(Color.BLACK);
        g.drawString("miter limit 2", 230, 280);
    }

    static Scene chart(JFreeChart chart) {
        return (g, w, h) -> chart.draw(g, new Rectangle2D.Double(0, 0, w, h));
    }

    static JFreeChart barChart() {
        DefaultCategoryDataset data = new DefaultCategoryDataset();
        String[] regions = {"Nord", "Süd", "Ost"};
        for (int r = 0; r < regions.length; ++r)
            for (int m = 0; m < 6; ++m) data.addValue(20 + 10 * r + 15 * Math.sin(m + r), regions[r], MONTHS[m]);
        JFreeChart c = ChartFactory.createBarChart3D("Umsatz 2026", "Monat", "Tausend Euro", data,
                                                     PlotOrientation.VERTICAL, true, false, false);
        ((CategoryPlot) c.getPlot()).getDomainAxis().setCategoryLabelPositions(
            org.jfree.chart.axis.CategoryLabelPositions.UP_45);
        return c;
    }

    static JFreeChart pieChart() {
        DefaultPieDataset data = new DefaultPieDataset();
        String[] names = {"Linux", "Windows", "macOS", "BSD", "Other"};
        double[] shares = {38, 31, 19, 7, 5};
        for (int i = 0; i < names.length; ++i) data.setValue(names[i], shares[i]);
        JFreeChart c = ChartFactory.createPieChart3D("Desktops in the lab", data, true, false, false);
        PiePlot3D plot = (PiePlot3D) c.getPlot();
        plot.setForegroundAlpha(0.7f);
        plot.setStartAngle(30);
        return c;
    }

    static JFreeChart timeChart() {
        TimeSeriesCollection data = new TimeSeriesCollection();
        for (int s = 0; s < 2; ++s) {
            TimeSeries series = new TimeSeries(s == 0 ? "Reykjavík" : "Málaga");
            Day day = new Day(1, 1, 2026);
            for (int i = 0; i < 90; ++i, day = (Day) day.next())
                series.add(day, 4 + 12 * s + 5 * Math.sin(i / 9.0 + s) + 2 * Math.cos(i / 2.0));
            data.addSeries(series);
        }
        JFreeChart c = ChartFactory.createTimeSeriesChart("Daily temperature", "Date", "°C", data, true, false, false);
        XYPlot plot = (XYPlot) c.getPlot();
        plot.getRenderer().setSeriesStroke(1, new BasicStroke(2f, BasicStroke.CAP_ROUND, BasicStroke.JOIN_ROUND, 1f,
                                                              new float[] {6f, 4f}, 0f));
        return c;
    }

    static JFreeChart scatterChart() {
        XYSeriesCollection data = new XYSeriesCollection();
        java.util.Random random = new java.util.Random(11);
        for (int s = 0; s < 3; ++s) {
            XYSeries series = new XYSeries("Gruppe " + (char) ('A' + s));
            for (int i = 0; i < 40; ++i) series.add(10 + s * 20 + 8 * random.nextGaussian(), 50 + s * 15 + 10 * random.nextGaussian());
            data.addSeries(series);
        }
        JFreeChart c = ChartFactory.createScatterPlot("Scatter with shapes", "x", "y", data, PlotOrientation.VERTICAL,
                                                      true, false, false);
        XYLineAndShapeRenderer renderer = (XYLineAndShapeRenderer) ((XYPlot) c.getPlot()).getRenderer();
        renderer.setSeriesShape(1, new Rectangle2D.Double(-3, -3, 6, 6));
        renderer.setSeriesShape(2, new Ellipse2D.Double(-4, -4, 8, 8));
        return c;
    }

    static void attributed(Graphics2D g, int w, int h) {
        java.text.AttributedString words = new java.text.AttributedString("Underlined, struck out, E = mc2 and H2O in mixed faces");
        words.addAttribute(java.awt.font.TextAttribute.FAMILY, "Serif");
        words.addAttribute(java.awt.font.TextAttribute.SIZE, 20f);
        words.addAttribute(java.awt.font.TextAttribute.UNDERLINE, java.awt.font.TextAttribute.UNDERLINE_ON, 0, 10);
        words.addAttribute(java.awt.font.TextAttribute.STRIKETHROUGH, Boolean.TRUE, 12, 22);
        words.addAttribute(java.awt.font.TextAttribute.SUPERSCRIPT, java.awt.font.TextAttribute.SUPERSCRIPT_SUPER, 30, 31);
        words.addAttribute(java.awt.font.TextAttribute.SUPERSCRIPT, java.awt.font.TextAttribute.SUPERSCRIPT_SUB, 37, 38);
        words.addAttribute(java.awt.font.TextAttribute.FOREGROUND, new Color(0xe15759), 24, 31);
        words.addAttribute(java.awt.font.TextAttribute.FAMILY, "Monospaced", 43, 54);
        g.setColor(Color.BLACK);
        g.drawString(words.getIterator(), 20, 40);
        java.awt.font.TextLayout layout = new java.awt.font.TextLayout("TextLayout, bold sans, 24 pt",
                                                                       new Font("SansSerif", Font.BOLD, 24), g.getFontRenderContext());
        layout.draw(g, 20, 90);
        g.setColor(new Color(0x4e79a7));
        g.draw(layout.getBounds().getBounds2D().createUnion(new Rectangle2D.Double(20, 90, 0, 0)));
        Font base = new Font("Serif", Font.PLAIN, 18);
        java.awt.font.GlyphVector glyphs = base.createGlyphVector(g.getFontRenderContext(), "glyph vector, outlined");
        g.setColor(new Color(0x59a14f));
        g.fill(glyphs.getOutline(20, 140));
        g.setColor(Color.BLACK);
        g.drawGlyphVector(glyphs, 20, 170);
        g.setFont(new Font("Dialog", Font.PLAIN, 14).deriveFont(AffineTransform.getRotateInstance(Math.toRadians(-30))));
        g.drawString("a font turned by its own transform", 300, 230);
        g.setFont(new Font("Serif", Font.ITALIC, 16).deriveFont(AffineTransform.getScaleInstance(1.6, 1)));
        g.drawString("a font widened", 20, 220);
    }

    public static void main(String[] args) throws Exception {
        File dir = new File(args[0]);
        dir.mkdirs();
        write(dir, "bars", 560, 360, false, FreehepScenes::bars);
        write(dir, "lines", 560, 380, false, FreehepScenes::lines);
        write(dir, "gradients", 600, 300, false, FreehepScenes::gradients);
        write(dir, "text", 600, 340, false, FreehepScenes::text);
        write(dir, "text-shapes", 600, 340, true, FreehepScenes::text);
        write(dir, "image", 560, 300, false, FreehepScenes::image);
        write(dir, "clipping", 520, 290, false, FreehepScenes::clipping);
        write(dir, "strokes", 600, 400, false, FreehepScenes::strokes);
        write(dir, "diagram", 500, 360, false, FreehepScenes::diagram);
        write(dir, "gauge", 480, 340, false, FreehepScenes::gauge);
        write(dir, "textures", 560, 310, false, FreehepScenes::textures);
        write(dir, "attributed", 560, 260, false, FreehepScenes::attributed);
        write(dir, "chart-bars", 560, 380, false, chart(barChart()));
        write(dir, "chart-pie", 520, 380, false, chart(pieChart()));
        write(dir, "chart-time", 600, 360, false, chart(timeChart()));
        write(dir, "chart-scatter", 520, 380, false, chart(scatterChart()));
    }
}
